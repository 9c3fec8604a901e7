// Creating, finding, loading and collecting objects.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "UObject/Class.h"
#include "UObject/NameTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "Templates/Tuple.h"

class UPackage;
class UWorld;

// What a constructor under construction knows about the object it builds. The current one is
// reachable through Get() while a constructor runs.
class COREUOBJECT_API FObjectInitializer
{
public:
	FObjectInitializer() = default;
	FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
		: Obj(InObj), Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags)
	{
	}

	static FObjectInitializer& Get();
	static FObjectInitializer* GetCurrent();

	UObject* GetObj() const { return Obj; }
	UClass* GetClass() const { return Class; }
	UObject* GetOuter() const { return Outer; }
	FName GetName() const { return Name; }
	EObjectFlags GetFlags() const { return Flags; }

	template <typename T>
	T* CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName, bool bTransient = false) const
	{
		return static_cast<T*>(CreateDefaultSubobject(SubobjectOuter, SubobjectName, T::StaticClass(), T::StaticClass(), true, bTransient));
	}
	UObject* CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const;

	// Asks a base class's constructor to make its default sub-object SubobjectName of class T (a
	// subclass of what the base creates) instead; for a derived constructor's Super(...) call.
	template <typename T>
	const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName) const
	{
		AssignSubobjectClass(SubobjectName, T::StaticClass());
		return *this;
	}
	// The class asked for SubobjectName, or null.
	UClass* FindSubobjectClass(FName SubobjectName) const;

private:
	void AssignSubobjectClass(FName SubobjectName, UClass* Class) const;
	mutable TArray<TPair<FName, UClass*>> SubobjectClasses;

	UObject* Obj = nullptr;
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags Flags = RF_NoFlags;
};

struct FStaticConstructObjectParameters
{
	explicit FStaticConstructObjectParameters(const UClass* InClass) : Class(InClass) {}
	const UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags SetFlags = RF_NoFlags;
	UObject* Template = nullptr;
};

COREUOBJECT_API UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);
COREUOBJECT_API UPackage* GetTransientPackage();
// A package by name, created when missing ("/Script/Engine", "/Game/Maps/BasicLevel").
COREUOBJECT_API UPackage* CreatePackage(const TCHAR* PackageName);
COREUOBJECT_API UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);
// "BaseName_N" with the lowest N free in Outer.
COREUOBJECT_API FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName = NAME_None);
// Finds an object by outer and name or by a full path ("/Script/Engine.Actor", "/Pkg/Obj.Inner").
COREUOBJECT_API UObject* StaticFindObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, bool bExactClass = false);
COREUOBJECT_API UObject* StaticFindObjectFast(const UClass* Class, UObject* InOuter, FName InName, bool bExactClass = false);
COREUOBJECT_API UObject* StaticFindFirstObject(const UClass* Class, const TCHAR* Name);
COREUOBJECT_API UObject* StaticLoadObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0);
COREUOBJECT_API UClass* StaticLoadClass(const UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0);

// Destroys every object marked as garbage (and everything whose outer is destroyed), except the
// root set and objects with KeepFlags. Called by the engine at the end of a frame.
// Builds every type whose library registered it and that no lookup has built yet.
COREUOBJECT_API void ProcessNewlyLoadedUObjects();

COREUOBJECT_API void CollectGarbage(EObjectFlags KeepFlags = RF_NoFlags, bool bPerformFullPurge = true);
COREUOBJECT_API bool IsGarbageCollecting();
// Number of live objects (garbage included until collected).
COREUOBJECT_API int32 GetNumObjects();
// Destroys every object; the engine calls it at exit.
COREUOBJECT_API void ShutdownObjectSystem();

// Process-wide object system events that higher layers broadcast.
struct COREUOBJECT_API FCoreUObjectDelegates
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FPreLoadMapDelegate, const FString& /*MapName*/);
	DECLARE_MULTICAST_DELEGATE_OneParam(FPostLoadMapDelegate, UWorld* /*LoadedWorld*/);

	// Before a map is loaded, with the map's name.
	static FPreLoadMapDelegate PreLoadMap;
	// After a map has loaded and its world has begun play.
	static FPostLoadMapDelegate PostLoadMapWithWorld;
};

enum ELoadFlags : uint32
{
	LOAD_None = 0,
	LOAD_NoWarn = 0x2,
	LOAD_Quiet = 0x2000,
};

template <typename T>
T* NewObject(UObject* Outer = nullptr)
{
	FStaticConstructObjectParameters Params(T::StaticClass());
	Params.Outer = Outer;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <typename T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
	if (Class == nullptr)
	{
		Class = T::StaticClass();
	}
	if (!Class->IsChildOf(T::StaticClass()))
	{
		return nullptr;
	}
	FStaticConstructObjectParameters Params(Class);
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	Params.Template = Template;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags)
{
	return NewObject<T>(Outer, T::StaticClass(), Name, Flags);
}

// A new object of Source's class in Outer whose reflected, non-transient properties are copies of
// Source's (null for no source).
template <typename T>
T* DuplicateObject(const T* Source, UObject* Outer, FName Name = NAME_None)
{
	if (Source == nullptr)
	{
		return nullptr;
	}
	return NewObject<T>(Outer, Source->GetClass(), Name, RF_NoFlags, const_cast<T*>(Source));
}

template <typename T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, bExactClass));
}

template <typename T>
T* FindObjectFast(UObject* Outer, FName Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, bExactClass));
}

template <typename T>
T* FindFirstObject(const TCHAR* Name)
{
	return static_cast<T*>(StaticFindFirstObject(T::StaticClass(), Name));
}

template <typename T>
T* FindObjectChecked(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
	T* Found = FindObject<T>(Outer, Name, bExactClass);
	check(Found != nullptr);
	return Found;
}

template <typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}

template <typename T>
UClass* LoadClass(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return StaticLoadClass(T::StaticClass(), Outer, Name, Filename, LoadFlags);
}


namespace UE::CoreUObject::Private
{
	template <typename T>
	void InternalConstructor(const FObjectInitializer& X)
	{
		if constexpr (std::is_abstract_v<T>)
		{
			(void)X;
			checkNoEntry();
		}
		else if constexpr (std::is_constructible_v<T, const FObjectInitializer&>)
		{
			new (X.GetObj()) T(X);
		}
		else
		{
			new (X.GetObj()) T();
		}
	}
}
