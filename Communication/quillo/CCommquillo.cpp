#include "Communication/quillo/CCommquillo.h"

#include "Communication/quillo/IICProtocol.h"

#include <new>

CCommquillo::CCommquillo() : CommDevice({"LEFT", "RIGHT"}, {IICProtocol::kID}) {}

CCommquillo* CCommquillo::GetInstance()
{
    if (!s_instance)
        s_instance = new (std::nothrow) CCommquillo;
    if (s_instance)
        ++s_refCount;
    return s_instance;
}

void CCommquillo::Release()
{
    if (--s_refCount != 0)
        return;

    s_instance = nullptr;
    delete this;
}

HICommProtocol* CCommquillo::CreateProtocol(const std::string& protocolName)
{
    return _stricmp(protocolName.c_str(), IICProtocol::kID) == 0 ? new (std::nothrow) IICProtocol : nullptr;
}
