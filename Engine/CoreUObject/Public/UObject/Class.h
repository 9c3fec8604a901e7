// Reflected types: UField, UStruct (with its properties), UClass, UScriptStruct, UEnum and UFunction.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Internationalization/Text.h"
#include "UObject/NameTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

#include <initializer_list>
#include <utility>

class FProperty;
class UClass;
class UEnum;
class UScriptStruct;
struct FNetDeltaSerializeInfo;

// Declared here, defined by the generated code for every reflected struct and enum.
template <typename T>
UScriptStruct* StaticStruct();
template <typename T>
UEnum* StaticEnum();

namespace UE::CoreUObject::Private
{
	struct FClassBuilder;
}

namespace UE::CoreUObject
{
	// Meta data as the generated tables pass it: pairs of key and value.
	using FMetaInit = std::initializer_list<std::pair<const TCHAR*, const TCHAR*>>;

	// A key-value map of meta data with case-insensitive keys.
	class COREUOBJECT_API FMetaData
	{
	public:
		FMetaData() = default;
		FMetaData(FMetaInit Init);
		bool Has(const TCHAR* Key) const;
		const FString& Get(const TCHAR* Key) const;
		void Set(const TCHAR* Key, const FString& Value);
		const TMap<FName, FString>& GetMap() const { return Values; }

	private:
		TMap<FName, FString> Values;
	};
}

// Base of reflected type objects that carry meta data.
class COREUOBJECT_API UField : public UObject
{
public:
	using Super = UObject;
	using ThisClass = UField;
	static UClass* StaticClass();

	bool HasMetaData(const TCHAR* Key) const { return MetaData.Has(Key); }
	bool HasMetaData(const FName& Key) const { return MetaData.Has(*Key.ToString()); }
	const FString& GetMetaData(const TCHAR* Key) const { return MetaData.Get(Key); }
	const FString& GetMetaData(const FName& Key) const { return MetaData.Get(*Key.ToString()); }
	void SetMetaData(const TCHAR* Key, const FString& Value) { MetaData.Set(Key, Value); }
	FText GetDisplayNameText() const;
	UE::CoreUObject::FMetaData MetaData;
};

// A type with properties: classes, structs and functions (whose properties are their parameters).
class COREUOBJECT_API UStruct : public UField
{
public:
	using Super = UField;
	using ThisClass = UStruct;
	static UClass* StaticClass();

	~UStruct() override;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	bool IsChildOf(const UStruct* SomeBase) const;
	template <typename T>
	bool IsChildOf() const
	{
		return IsChildOf(T::StaticClass());
	}

	// Properties declared by this type only, in declaration order.
	const TArray<FProperty*>& GetOwnProperties() const { return OwnProperties; }
	// Every property including those of the super types, super types first.
	TArray<FProperty*> GetAllProperties() const;
	FProperty* FindPropertyByName(FName InName) const;
	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetStructureSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }

	void AddOwnedProperty(FProperty* Property);

	UStruct* SuperStruct = nullptr;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;

protected:
	TArray<FProperty*> OwnProperties;
};

namespace UE::CoreUObject::Private
{
	// Size, alignment and life-cycle operations of a C++ struct, for type-erased use.
	struct FStructOps
	{
		int32 Size = 0;
		int32 Alignment = 1;
		void (*Construct)(void* Dest) = nullptr;
		void (*Destruct)(void* Dest) = nullptr;
		void (*Copy)(void* Dest, const void* Src) = nullptr;
		// Null when the type has no operator==; properties are compared instead.
		bool (*Identical)(const void* A, const void* B) = nullptr;
		// Text forms of types that have their own (GUIDs, dates, paths); null: "(Member=Value,...)".
		void (*ExportText)(FString& Out, const void* Value) = nullptr;
		const TCHAR* (*ImportText)(const TCHAR* Buffer, void* Value) = nullptr;
		// Structs that replicate as a delta of their own (fast arrays); null for the others.
		bool (*NetDeltaSerialize)(void* Value, FNetDeltaSerializeInfo& Info) = nullptr;
	};

	// The parameter block of a function: a struct of its parameters and return value.
	using FParmsOps = FStructOps;
}

class COREUOBJECT_API UScriptStruct : public UStruct
{
public:
	using Super = UStruct;
	using ThisClass = UScriptStruct;
	static UClass* StaticClass();

	UScriptStruct* GetSuperScriptStruct() const { return static_cast<UScriptStruct*>(SuperStruct); }
	// Constructs / destroys / copies instances of the struct in place.
	void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
	void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
	void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
	bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags = 0) const;
	// The struct as text in the engine's form "(A=1,B=\"x\")", and back.
	void ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags, UObject* ExportRootScope) const;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags) const;
	FString GetStructCPPName() const { return TEXT("F") + GetName(); }

	const UE::CoreUObject::Private::FStructOps* Ops = nullptr;
};

// What a C++ struct offers beyond copying (declared by specialising TStructOpsTypeTraits); the
// reflection finds NetDeltaSerialize by itself.
template <class CPPSTRUCT>
struct TStructOpsTypeTraitsBase2
{
	enum
	{
		WithZeroConstructor = false,
		WithNoInitConstructor = false,
		WithNoDestructor = false,
		WithCopy = true,
		WithIdenticalViaEquality = false,
		WithIdentical = false,
		WithExportTextItem = false,
		WithImportTextItem = false,
		WithSerializer = false,
		WithNetSerializer = false,
		WithNetDeltaSerializer = false,
		WithNetSharedSerialization = false,
	};
};
template <class CPPSTRUCT>
struct TStructOpsTypeTraits : public TStructOpsTypeTraitsBase2<CPPSTRUCT>
{
};

// A type's enumerators with their names, values and meta data.
class COREUOBJECT_API UEnum : public UField
{
public:
	using Super = UField;
	using ThisClass = UEnum;
	static UClass* StaticClass();

	enum class ECppForm
	{
		Regular,
		Namespaced,
		EnumClass,
	};

	ECppForm GetCppForm() const { return CppForm; }
	int32 NumEnums() const { return Names.Num(); }
	FName GetNameByIndex(int32 Index) const;
	int64 GetValueByIndex(int32 Index) const;
	int32 GetIndexByValue(int64 Value) const;
	int32 GetIndexByName(const FName InName) const;
	FName GetNameByValue(int64 Value) const;
	// The enumerator's name without the type prefix ("A" for "EFoo::A"); empty when unknown.
	FString GetNameStringByValue(int64 Value) const;
	FString GetNameStringByIndex(int32 Index) const;
	FString GetAuthoredNameStringByValue(int64 Value) const { return GetNameStringByValue(Value); }
	// Accepts "A" and "EFoo::A"; INDEX_NONE when unknown.
	int64 GetValueByName(FName InName) const;
	int64 GetValueByNameString(const FString& SearchString) const;
	FText GetDisplayNameTextByValue(int64 Value) const;
	FText GetDisplayNameTextByIndex(int32 Index) const;
	int64 GetMaxEnumValue() const;
	bool IsValidEnumValue(int64 Value) const;
	bool IsValidEnumName(FName InName) const { return GetIndexByName(InName) != INDEX_NONE; }
	FString GetMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	bool HasMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	FString GenerateFullEnumName(const TCHAR* InEnumName) const;

	template <typename T>
	static FString GetValueAsString(T Value)
	{
		return StaticEnum<T>()->GetNameByValue(static_cast<int64>(Value)).ToString();
	}
	template <typename T>
	static FString GetDisplayValueAsText(T Value)
	{
		return StaticEnum<T>()->GetDisplayNameTextByValue(static_cast<int64>(Value)).ToString();
	}
	template <typename T>
	static FName GetValueAsName(T Value)
	{
		return StaticEnum<T>()->GetNameByValue(static_cast<int64>(Value));
	}

	ECppForm CppForm = ECppForm::EnumClass;
	TArray<FName> Names;
	TArray<int64> Values;
	TArray<UE::CoreUObject::FMetaData> EntryMeta;
};

// A reflected function: flags, parameters (its properties), and the native code that runs it.
class COREUOBJECT_API UFunction : public UStruct
{
public:
	using Super = UStruct;
	using ThisClass = UFunction;
	static UClass* StaticClass();

	using FNativeFuncPtr = void (*)(UObject* Context, void* Parms);
	using FValidateFuncPtr = bool (*)(UObject* Context, void* Parms);

	EFunctionFlags FunctionFlags = FUNC_None;
	FNativeFuncPtr Func = nullptr;
	FValidateFuncPtr ValidateFunc = nullptr;
	const UE::CoreUObject::Private::FParmsOps* ParmsOps = nullptr;
	TMap<FName, FString> ParameterDefaults;
	uint8 NumParms = 0;
	uint16 ParmsSize = 0;
	uint16 ReturnValueOffset = MAX_uint16;

	bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
	bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) == Flags; }
	FProperty* GetReturnProperty() const;
	UClass* GetOwnerClass() const;
	// Runs the native code on Obj with a parameter block.
	void Invoke(UObject* Obj, void* Parms) const;
	// Runs the validation of a remote call; true when the function has none.
	bool Validate(UObject* Obj, void* Parms) const;
	// Constructs / destroys a parameter block in memory of ParmsSize bytes.
	void InitializeParms(void* Parms) const;
	void DestroyParms(void* Parms) const;
};

namespace UE::CoreUObject::Private
{
	using FClassGetter = UClass* (*)();
	using FStructGetter = UScriptStruct* (*)();
	using FEnumGetter = UEnum* (*)();
	using FClassConstructor = void (*)(const FObjectInitializer&);
}

struct FImplementedInterface
{
	UClass* Class = nullptr;
};

class COREUOBJECT_API UClass : public UStruct
{
public:
	using Super = UStruct;
	using ThisClass = UClass;
	static UClass* StaticClass();

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
	bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }
	EClassFlags GetClassFlags() const { return ClassFlags; }
	bool ImplementsInterface(const UClass* SomeInterface) const;

	// The class default object, created on first use.
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template <typename T>
	T* GetDefaultObject() const
	{
		return static_cast<T*>(GetDefaultObject());
	}
	FName GetDefaultObjectName() const;

	UFunction* FindFunctionByName(FName InName, bool bIncludeSuper = true) const;
	void AddFunction(UFunction* Function);
	const TMap<FName, UFunction*>& GetOwnFunctions() const { return FuncMap; }

	// The config name ("Game", "Engine", ...) that config properties use; inherited.
	FName GetConfigName() const;
	// The class's ini section: "/Script/<Module>.<Class>".
	FString GetConfigSectionName() const { return GetPathName(); }
	FString GetPrefixCPP() const;

	EClassFlags ClassFlags = CLASS_None;
	UE::CoreUObject::Private::FClassConstructor ClassConstructor = nullptr;
	FName ClassConfigName;
	TArray<FImplementedInterface> Interfaces;
	int32 ClassAlignment = 1;

private:
	friend struct UE::CoreUObject::Private::FClassBuilder;
	TMap<FName, UFunction*> FuncMap;
	mutable UObject* ClassDefaultObject = nullptr;
	mutable bool bCreatingDefaultObject = false;
	UE::CoreUObject::Private::FClassGetter* PendingInterfaces = nullptr;
	int32 NumPendingInterfaces = 0;
};

template <typename InterfaceClass>
bool UObject::Implements() const
{
	const UClass* Class = GetClass();
	return Class != nullptr && Class->ImplementsInterface(InterfaceClass::StaticClass());
}

template <typename T>
const T* UObject::GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
const T* GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
const T* GetDefault(UClass* Class)
{
	return static_cast<const T*>(Class->GetDefaultObject());
}
