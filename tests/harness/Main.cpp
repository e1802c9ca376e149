#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest.h>

#include "Communication/support/ExceptionBase.h"

REGISTER_EXCEPTION_TRANSLATOR(const ExceptionBase& error)
{
    return error.GetText().c_str();
}
