/*
 * Gives classes that use its macros a static record pointing to their base's record, a chain that
 * ends at CObject's. A DECLARE macro goes in the class body and the matching IMPLEMENT macro in
 * one source file, where it defines the record. GetRuntimeClass then returns the record of an
 * object's dynamic type; a class that leaves the macros out reports its nearest declaring
 * ancestor's instead.
 */
#pragma once
// CObject and run-time class information: class name, schema number, dynamic creation.
#include "AfxTypes.h"

class CArchive;
class CObject;

struct TDAPI CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    // Null for a class set up with IMPLEMENT_DYNAMIC, and CreateObject then returns null, so
    // callers must check. Otherwise the object comes from plain new and is the caller's to delete.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
};

class TDAPI CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the name: RUNTIME_CLASS(CFile) becomes &CFile::classCFile, which compiles only if the
// class has that member.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves access public, so members declared after it need their own specifier to be private.
#define DECLARE_DYNAMIC(class_name)                                                                                   \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                 \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                          \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), wSchema,  \
                                                         pfnNew, RUNTIME_CLASS(base_class_name)};                      \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor and no pure virtuals left, or new won't compile.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                              \
    CObject* class_name::CreateObject() { return new class_name; }                                                     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                                        \
    CObject* class_name::CreateObject() { return new class_name; }                                                     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)
