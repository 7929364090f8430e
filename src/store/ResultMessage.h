// The user message for the result of a token operation: one catalogue text per result code,
// with its placeholders filled from the code and the stored token.
#pragma once

#include <QString>

namespace velotrix {

class CustomCatalog;
class TokenStore;

// The text shown for result (an engine code, or storageFailedResult). Called after the
// operation has saved the store, so the tries left it shows are those after the failure.
// Reads the catalogue and the store; changes nothing.
QString resultMessage(int result, const CustomCatalog& catalog, const TokenStore& store);

} // namespace velotrix
