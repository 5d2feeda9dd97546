// The macros that declare and implement COM interfaces, and IID_PPV_ARGS.
#pragma once

#include <type_traits>

#include "guiddef.h"
#include "winerror.h"

#define interface struct

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODV(method) virtual HRESULT STDMETHODVCALLTYPE method
#define STDMETHODV_(type, method) virtual type STDMETHODVCALLTYPE method
#define PURE = 0
#define THIS_
#define THIS void
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHODIMPV HRESULT STDMETHODVCALLTYPE
#define STDMETHODIMPV_(type) type STDMETHODVCALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE

#define DECLARE_INTERFACE(iface) interface iface
#define DECLARE_INTERFACE_(iface, baseiface) interface iface : public baseiface

struct IUnknown;

// The identifier of the interface a pointer-to-pointer points at, and that pointer as void**.
template <typename T>
void** IID_PPV_ARGS_Helper(T** pp)
{
    (void)static_cast<IUnknown*>(*pp); // only interfaces derived from IUnknown qualify
    return reinterpret_cast<void**>(pp);
}
#define IID_PPV_ARGS(pp)                                                                                               \
    InterfaceIdOf<std::remove_cv_t<std::remove_reference_t<decltype(**(pp))>>>::value, IID_PPV_ARGS_Helper(pp)
