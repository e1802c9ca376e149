// These two are not inline: they use parts of LogClient that exist only inside the library, and no host may need them.
#include "Communication/quillo/HICommProtocol.h"

#include <utility>

HICommProtocol::HICommProtocol(std::string protocolID) : m_protocolID(std::move(protocolID)) {}

HICommProtocol::~HICommProtocol() = default;
