// The request bodies of the server benchmark: reads the CSV letters of offline tokens of the
// demo token type (velotrix-server enrol) on standard input, activates each token through the
// engine and prints one /v1/verify body a line with a signature of application 2 over fixed
// data fields. The demo type's signature has no moving factor, so every body is accepted as
// often as it is sent, each time through the whole path: key lookup, secret opened, the
// engine's pipeline, and the compare-and-set with its audit entry in one durable commit.
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"
#include "vtkc/vtkc.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main() {
    using namespace velotrix::provider;
    const std::string svText = toHex(buildStaticVector(demoTokenParams()).sv);
    std::string line;
    std::getline(std::cin, line); // token,serial,code1,code2
    while (std::getline(std::cin, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) {
            cells.push_back(cell);
        }
        if (cells.size() < 3) {
            continue;
        }
        Vector sv{};
        Vector dv{};
        const char* password = "1234";
        if (VTKC_ActivateOffline(svText.c_str(), cells[1].c_str(), cells[2].c_str(),
                                 cells.size() > 3 && !cells[3].empty() ? cells[3].c_str() : nullptr,
                                 password, nullptr, sv.data(), dv.data()) != VTKC_OK) {
            std::fprintf(stderr, "cannot activate %s\n", cells[0].c_str());
            return 1;
        }
        char key[VTKC_KEY_TEXT_LENGTH + 1] = {};
        VTKC_VerifyPassword(sv.data(), dv.data(), password, key);
        char slots[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {{'1', '2', '3', '4'}, {'4', '2'}};
        char response[VTKC_RESPONSE_CAPACITY] = {};
        char host[VTKC_HOST_CODE_CAPACITY] = {};
        if (VTKC_GenerateSignature(sv.data(), dv.data(), slots, key, 0, response, host) !=
            VTKC_OK) {
            std::fprintf(stderr, "cannot sign with %s\n", cells[0].c_str());
            return 1;
        }
        std::printf("{\"serial\":\"%s\",\"application\":2,\"code\":\"%s\",\"fields\":"
                    "[\"1234\",\"42\"]}\n",
                    cells[0].c_str(), response);
    }
    return 0;
}
