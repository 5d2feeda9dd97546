#include <dxerr.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct NamedCode {
    HRESULT code;
    const wchar_t* name;
};

class ErrorNames : public ::testing::TestWithParam<NamedCode> {};

TEST_P(ErrorNames, NameTheCode)
{
    EXPECT_EQ(std::wstring(DXGetErrorStringW(GetParam().code)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    CodesOfTheSystemAndItsStandIns, ErrorNames,
    ::testing::Values(
        NamedCode {S_OK, L"S_OK"}, NamedCode {S_FALSE, L"S_FALSE"}, NamedCode {E_FAIL, L"E_FAIL"},
        NamedCode {E_INVALIDARG, L"E_INVALIDARG"}, NamedCode {static_cast<HRESULT>(0x80070057), L"E_INVALIDARG"},
        NamedCode {E_OUTOFMEMORY, L"E_OUTOFMEMORY"}, NamedCode {E_NOTIMPL, L"E_NOTIMPL"},
        NamedCode {E_NOINTERFACE, L"E_NOINTERFACE"}, NamedCode {E_POINTER, L"E_POINTER"},
        NamedCode {E_UNEXPECTED, L"E_UNEXPECTED"}, NamedCode {DXGI_STATUS_OCCLUDED, L"DXGI_STATUS_OCCLUDED"},
        NamedCode {DXGI_ERROR_INVALID_CALL, L"DXGI_ERROR_INVALID_CALL"},
        NamedCode {DXGI_ERROR_UNSUPPORTED, L"DXGI_ERROR_UNSUPPORTED"},
        NamedCode {DXGI_ERROR_DEVICE_REMOVED, L"DXGI_ERROR_DEVICE_REMOVED"},
        NamedCode {DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, L"DXGI_ERROR_NOT_CURRENTLY_AVAILABLE"},
        NamedCode {D3D11_ERROR_FILE_NOT_FOUND, L"D3D11_ERROR_FILE_NOT_FOUND"},
        NamedCode {D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS, L"D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS"},
        NamedCode {static_cast<HRESULT>(0x80070002), L"ERROR_FILE_NOT_FOUND"}));

INSTANTIATE_TEST_SUITE_P(UnlistedCodes, ErrorNames,
                         ::testing::Values(NamedCode {static_cast<HRESULT>(0x12345678), L"Unknown"},
                                           NamedCode {static_cast<HRESULT>(0x80070056), L"Unknown"},
                                           NamedCode {static_cast<HRESULT>(0xFFFFFFFF), L"Unknown"},
                                           NamedCode {2, L"Unknown"}));

} // namespace
