// UObject: the base of every reflected engine object. An object knows its class, name, outer and
// flags; it lives until its outer is destroyed or it is marked as garbage, and is deleted at the
// next collection (end of frame or an explicit call), unless it is part of the root set.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"

class UClass;
class UFunction;
class UPackage;
class UWorld;
class FObjectInitializer;
class FOutputDevice;
struct FLifetimeProperty;
struct FFrame;

class COREUOBJECT_API UObject
{
public:
	using ThisClass = UObject;

	UObject();
	explicit UObject(const FObjectInitializer& ObjectInitializer);
	virtual ~UObject();

	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	static UClass* StaticClass();
	static const TCHAR* StaticPackage() { return TEXT("/Script/CoreUObject"); }
	static const TCHAR* StaticConfigName() { return nullptr; }

	// Identity
	UClass* GetClass() const { return ClassPrivate ? ClassPrivate : ResolveIntrinsicClass(); }
	FName GetFName() const { return NamePrivate; }
	FString GetName() const;
	UObject* GetOuter() const { return OuterPrivate; }
	UPackage* GetOutermost() const;
	UPackage* GetPackage() const { return GetOutermost(); }
	// Dotted path from the outermost package, e.g. "/Engine/Transient.MyObject_0.Child".
	FString GetPathName(const UObject* StopOuter = nullptr) const;
	// Class name, a space and the path name.
	FString GetFullName(const UObject* StopOuter = nullptr) const;
	int32 GetUniqueID() const { return InternalIndex; }

	// Flags
	EObjectFlags GetFlags() const { return ObjectFlags; }
	void SetFlags(EObjectFlags NewFlags) { ObjectFlags |= NewFlags; }
	void ClearFlags(EObjectFlags Flags) { ObjectFlags &= ~Flags; }
	bool HasAnyFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) != 0; }
	bool HasAllFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) == Flags; }
	bool IsTemplate(EObjectFlags TemplateTypes = RF_ClassDefaultObject | RF_ArchetypeObject) const;

	// Class queries
	bool IsA(const UClass* SomeBase) const;
	template <typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}
	UObject* GetTypedOuter(UClass* Target) const;
	template <typename T>
	T* GetTypedOuter() const
	{
		return static_cast<T*>(GetTypedOuter(T::StaticClass()));
	}
	bool IsIn(const UObject* SomeOuter) const;
	bool IsInOuter(const UObject* SomeOuter) const { return IsIn(SomeOuter); }
	template <typename InterfaceClass>
	bool Implements() const;

	// Life
	// Changes the name and/or the outer; fails (false) when the new name is taken in the new outer.
	virtual bool Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr, ERenameFlagsType Flags = REN_None);
	void MarkAsGarbage();
	void ClearGarbage();
	bool IsGarbage() const;
	bool IsPendingKill() const { return IsGarbage(); }
	bool IsValidLowLevel() const;
	bool IsValidLowLevelFast(bool bRecursive = true) const { (void)bRecursive; return IsValidLowLevel(); }
	// True while a garbage collection that destroys this object runs (its own and the other doomed
	// objects' BeginDestroy and FinishDestroy); false outside a collection.
	bool IsUnreachable() const;
	void AddToRoot();
	void RemoveFromRoot();
	bool IsRooted() const;
	bool IsBeingDestroyed() const { return HasAnyFlags(RF_BeginDestroyed); }

	virtual void PostInitProperties();
	virtual void PostLoad();
	virtual void PostReinitProperties() {}
	virtual void PostRename(UObject* OldOuter, const FName OldName) { (void)OldOuter; (void)OldName; }
	virtual void BeginDestroy();
	virtual bool IsReadyForFinishDestroy() { return true; }
	virtual void FinishDestroy();
	// Runs BeginDestroy once; true when it ran now.
	bool ConditionalBeginDestroy();
	bool ConditionalFinishDestroy();

	// The world this object belongs to, through its outers; null when none.
	virtual UWorld* GetWorld() const;
	UWorld* GetWorldChecked(bool& bSupported) const;

	// Functions
	UFunction* FindFunction(FName InName) const;
	UFunction* FindFunctionChecked(FName InName) const;
	// Calls a reflected function with a parameter block laid out as the function's parameters.
	virtual void ProcessEvent(UFunction* Function, void* Parms);
	// Parses "FunctionName arg1 arg2..." and calls that function; only Exec functions unless forced.
	bool CallFunctionByNameWithArguments(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor, bool bForceCallWithNonExec = false);
	virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

	// Networking entry points that remote calls go through; the default runs everything locally.
	virtual int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack);
	virtual bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack);
	virtual bool IsSupportedForNetworking() const { return false; }
	virtual bool IsNameStableForNetworking() const;
	virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const;

	// Config: properties flagged Config are read from and written to the class's ini section
	// "/Script/<Module>.<Class>" of the class's config file (its Config= name, e.g. "Game").
	void LoadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
	void SaveConfig(EPropertyFlags Flags = CPF_Config, const TCHAR* Filename = nullptr);
	void ReloadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr) { LoadConfig(ConfigClass, Filename); }
	FString GetDefaultConfigFilename() const;
	FString GetConfigFilename() const;

	// Sub-objects created in a constructor (outer = this).
	UObject* CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient);
	template <typename T>
	T* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false)
	{
		return static_cast<T*>(CreateDefaultSubobject(SubobjectName, T::StaticClass(), T::StaticClass(), true, bTransient));
	}

	UObject* GetArchetype() const;
	template <typename T>
	static const T* GetDefault();

private:
	friend struct FUObjectArrayAccess;

	// Type objects made before their own class existed find it from their C++ type on first use.
	UClass* ResolveIntrinsicClass() const;

	mutable UClass* ClassPrivate = nullptr;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
	EObjectFlags ObjectFlags = RF_NoFlags;
	int32 InternalIndex = -1;
};

// True for a live object that is not marked as garbage.
inline bool IsValid(const UObject* Test)
{
	return Test != nullptr && !Test->IsGarbage();
}
