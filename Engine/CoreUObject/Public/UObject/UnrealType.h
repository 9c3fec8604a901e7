// Properties: the reflected description of one member of a class or struct (or one parameter of a
// function). A property knows its name, offset, size and flags and can construct, copy, compare and
// convert its value to and from text without knowing the C++ type at the call site.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/EnumAsByte.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "Internationalization/Text.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/Class.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/ScriptInterface.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <new>
#include <type_traits>

class FOutputDevice;

// Text export and import options.
enum EPropertyPortFlags : uint32
{
	PPF_None = 0,
	PPF_Localized = 0x1,
	// Strings are written quoted and escaped (inside structs, arrays and function arguments).
	PPF_Delimited = 0x2,
	PPF_ExternalEditor = 0x10,
	PPF_IncludeTransient = 0x40,
	// Text a peer sent: names in it are looked up, never added to the process's names, and objects
	// are found by their full path only ("/Package.Object"), never by a short name or by loading.
	PPF_PeerText = 0x80,
	PPF_SimpleObjectText = 0x20000,
};

// The kind of a field: "IntProperty", "StructProperty", ... with its super kind.
class COREUOBJECT_API FFieldClass
{
public:
	FFieldClass(const TCHAR* InName, FFieldClass* InSuper) : Name(InName), Super(InSuper) {}
	FString GetName() const { return FString(Name); }
	FName GetFName() const { return FName(Name); }
	FFieldClass* GetSuperClass() const { return Super; }
	bool IsChildOf(const FFieldClass* Other) const
	{
		for (const FFieldClass* C = this; C; C = C->Super)
		{
			if (C == Other)
			{
				return true;
			}
		}
		return false;
	}

private:
	const TCHAR* Name;
	FFieldClass* Super;
};

#define DECLARE_VORNIC_FIELD(ThisType, SuperType) \
public: \
	using Super = SuperType; \
	static FFieldClass* StaticClass(); \
	FFieldClass* GetClass() const override { return StaticClass(); }

struct FPropertyParams
{
	const TCHAR* Name = TEXT("");
	int32 Offset = 0;
	EPropertyFlags Flags = CPF_None;
	UE::CoreUObject::FMetaInit Meta = {};
	const TCHAR* RepNotifyFunc = nullptr;
	int32 ArrayDim = 1;
};

class COREUOBJECT_API FField
{
public:
	explicit FField(FName InName) : NamePrivate(InName) {}
	virtual ~FField() = default;
	FField(const FField&) = delete;
	FField& operator=(const FField&) = delete;

	static FFieldClass* StaticClass();
	virtual FFieldClass* GetClass() const { return StaticClass(); }
	bool IsA(const FFieldClass* FieldClass) const { return GetClass()->IsChildOf(FieldClass); }
	template <typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	FString GetAuthoredName() const { return GetName(); }
	UStruct* GetOwnerStruct() const { return Owner; }
	UClass* GetOwnerClass() const;
	void SetOwner(UStruct* InOwner) { Owner = InOwner; }

	bool HasMetaData(const TCHAR* Key) const { return MetaData.Has(Key); }
	bool HasMetaData(const FName& Key) const { return MetaData.Has(*Key.ToString()); }
	const FString& GetMetaData(const TCHAR* Key) const { return MetaData.Get(Key); }
	const FString& GetMetaData(const FName& Key) const { return MetaData.Get(*Key.ToString()); }
	void SetMetaData(const TCHAR* Key, const FString& Value) { MetaData.Set(Key, Value); }
	FText GetDisplayNameText() const;
	FText GetToolTipText() const { return FText::FromString(GetMetaData(TEXT("ToolTip"))); }

	UE::CoreUObject::FMetaData MetaData;

private:
	FName NamePrivate;
	UStruct* Owner = nullptr;
};

class COREUOBJECT_API FProperty : public FField
{
	DECLARE_VORNIC_FIELD(FProperty, FField)
public:
	FProperty(const FPropertyParams& Params, int32 InElementSize);

	int32 ArrayDim = 1;
	int32 ElementSize = 0;
	EPropertyFlags PropertyFlags = CPF_None;
	FName RepNotifyFunc;

	int32 GetOffset_ForInternal() const { return Offset_Internal; }
	int32 GetOffset_ForUFunction() const { return Offset_Internal; }
	int32 GetOffset_ForGC() const { return Offset_Internal; }
	int32 GetSize() const { return ElementSize * ArrayDim; }
	int32 GetElementSize() const { return ElementSize; }
	bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
	void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
	void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags &= ~Flags; }
	bool IsNative() const { return true; }

	// Address of element ArrayIndex of this property inside a container (object, struct or parms).
	template <typename ValueType = void>
	ValueType* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
	{
		return static_cast<ValueType*>(ContainerToValue(Container, ArrayIndex));
	}
	template <typename ValueType = void>
	const ValueType* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
	{
		return static_cast<const ValueType*>(ContainerToValue(const_cast<void*>(Container), ArrayIndex));
	}

	// The C++ type as the engine writes it ("int32", "FString", "TArray<FVector>").
	virtual FString GetCPPType() const = 0;

	// Value operations on one element (Dest/Src point at the value, not the container).
	virtual void InitializeValue(void* Dest) const = 0;
	virtual void DestroyValue(void* Dest) const = 0;
	virtual void CopySingleValue(void* Dest, const void* Src) const = 0;
	virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const = 0;
	// The value as text in the engine's form (see EPropertyPortFlags).
	virtual void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const = 0;
	// Reads a value from Buffer; returns the position after it, or nullptr when the text is invalid.
	virtual const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText = nullptr) const = 0;

	// Whole-property helpers (all ArrayDim elements).
	void InitializeValue_InContainer(void* Container) const;
	void DestroyValue_InContainer(void* Container) const;
	void CopyCompleteValue(void* Dest, const void* Src) const;
	void CopyCompleteValue_InContainer(void* Dest, const void* Src) const;
	bool Identical_InContainer(const void* A, const void* B, int32 ArrayIndex = 0, uint32 PortFlags = 0) const;
	void ExportText_InContainer(int32 Index, FString& ValueStr, const void* Container, const void* DefaultContainer, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const;
	const TCHAR* ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText = nullptr) const;

	// Value of this property in a container as text, and back (whole line, no delimiters).
	FString GetValueAsText_InContainer(const void* Container, int32 ArrayIndex = 0) const;
	bool SetValueFromText_InContainer(const FString& Text, void* Container, int32 ArrayIndex = 0) const;

protected:
	virtual void* ContainerToValue(void* Container, int32 ArrayIndex) const
	{
		return static_cast<uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex;
	}

	int32 Offset_Internal = 0;
};

namespace UE::CoreUObject::Private
{
	// Text helpers shared by the property kinds.
	COREUOBJECT_API const TCHAR* SkipWhitespace(const TCHAR* Buffer);
	// A token: a quoted string (escapes undone) or text up to a delimiter ",)" or the end.
	COREUOBJECT_API const TCHAR* ReadToken(const TCHAR* Buffer, FString& Out, bool bStopAtDelimiters);
	COREUOBJECT_API FString QuoteString(const FString& Value);

	// Typed value storage shared by every property kind: construction, copy and comparison through
	// the C++ type itself.
	template <typename CppType, typename BaseType>
	class TProperty : public BaseType
	{
	public:
		template <typename... ExtraArgs>
		explicit TProperty(const FPropertyParams& Params, ExtraArgs&&... Extra)
			: BaseType(Params, static_cast<int32>(sizeof(CppType)), std::forward<ExtraArgs>(Extra)...)
		{
		}

		void InitializeValue(void* Dest) const override { new (Dest) CppType(); }
		void DestroyValue(void* Dest) const override { static_cast<CppType*>(Dest)->~CppType(); }
		void CopySingleValue(void* Dest, const void* Src) const override
		{
			*static_cast<CppType*>(Dest) = *static_cast<const CppType*>(Src);
		}
		static const CppType& GetPropertyValue(const void* A) { return *static_cast<const CppType*>(A); }
		static void SetPropertyValue(void* A, const CppType& Value) { *static_cast<CppType*>(A) = Value; }
		const CppType& GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
		{
			return *this->template ContainerPtrToValuePtr<CppType>(Container, ArrayIndex);
		}
		void SetPropertyValue_InContainer(void* Container, const CppType& Value, int32 ArrayIndex = 0) const
		{
			*this->template ContainerPtrToValuePtr<CppType>(Container, ArrayIndex) = Value;
		}
		CppType* GetPropertyValuePtr(void* A) const { return static_cast<CppType*>(A); }
		const CppType* GetPropertyValuePtr(const void* A) const { return static_cast<const CppType*>(A); }
	};
}

// ---------------------------------------------------------------------------------------------
// Numbers

class COREUOBJECT_API FNumericProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FNumericProperty, FProperty)
public:
	FNumericProperty(const FPropertyParams& Params, int32 InElementSize) : FProperty(Params, InElementSize) {}

	virtual bool IsFloatingPoint() const = 0;
	virtual bool IsInteger() const { return !IsFloatingPoint(); }
	virtual UEnum* GetIntPropertyEnum() const { return nullptr; }
	bool IsEnum() const { return GetIntPropertyEnum() != nullptr; }
	virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
	virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
	virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
	virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
	virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
	virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
	virtual FString GetNumericPropertyValueToString(const void* Data) const = 0;
	virtual void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const = 0;
};

namespace UE::CoreUObject::Private
{
	COREUOBJECT_API FString NumberToText(int64 Value);
	COREUOBJECT_API FString NumberToText(uint64 Value);
	COREUOBJECT_API FString NumberToText(double Value, bool bFloat);
	// Parses a number at Buffer (C locale); returns the position after it or nullptr.
	COREUOBJECT_API const TCHAR* ParseNumber(const TCHAR* Buffer, bool bFloating, bool bSigned, int64& OutInt, uint64& OutUInt, double& OutFloat);

	template <typename CppType>
	class TNumericProperty : public TProperty<CppType, FNumericProperty>
	{
		using Base = TProperty<CppType, FNumericProperty>;

	public:
		explicit TNumericProperty(const FPropertyParams& Params) : Base(Params) {}

		bool IsFloatingPoint() const override { return std::is_floating_point_v<CppType>; }
		int64 GetSignedIntPropertyValue(const void* Data) const override { return static_cast<int64>(*static_cast<const CppType*>(Data)); }
		uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return static_cast<uint64>(*static_cast<const CppType*>(Data)); }
		double GetFloatingPointPropertyValue(const void* Data) const override { return static_cast<double>(*static_cast<const CppType*>(Data)); }
		void SetIntPropertyValue(void* Data, int64 Value) const override { *static_cast<CppType*>(Data) = static_cast<CppType>(Value); }
		void SetIntPropertyValue(void* Data, uint64 Value) const override { *static_cast<CppType*>(Data) = static_cast<CppType>(Value); }
		void SetFloatingPointPropertyValue(void* Data, double Value) const override { *static_cast<CppType*>(Data) = static_cast<CppType>(Value); }
		bool Identical(const void* A, const void* B, uint32) const override
		{
			return B != nullptr && *static_cast<const CppType*>(A) == *static_cast<const CppType*>(B);
		}
		FString GetNumericPropertyValueToString(const void* Data) const override
		{
			const CppType V = *static_cast<const CppType*>(Data);
			if constexpr (std::is_floating_point_v<CppType>)
			{
				return NumberToText(static_cast<double>(V), std::is_same_v<CppType, float>);
			}
			else if constexpr (std::is_signed_v<CppType>)
			{
				return NumberToText(static_cast<int64>(V));
			}
			else
			{
				return NumberToText(static_cast<uint64>(V));
			}
		}
		void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const override
		{
			ImportText_Direct(Value, Data, nullptr, 0, nullptr);
		}
		void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const override
		{
			ValueStr += GetNumericPropertyValueToString(PropertyValue);
		}
		const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice*) const override
		{
			int64 I = 0;
			uint64 U = 0;
			double F = 0;
			const TCHAR* End = ParseNumber(Buffer, std::is_floating_point_v<CppType>, std::is_signed_v<CppType>, I, U, F);
			if (End == nullptr)
			{
				return nullptr;
			}
			if constexpr (std::is_floating_point_v<CppType>)
			{
				*static_cast<CppType*>(Data) = static_cast<CppType>(F);
			}
			else if constexpr (std::is_signed_v<CppType>)
			{
				*static_cast<CppType*>(Data) = static_cast<CppType>(I);
			}
			else
			{
				*static_cast<CppType*>(Data) = static_cast<CppType>(U);
			}
			return End;
		}
	};
}

#define VORNIC_NUMERIC_PROPERTY(ClassName, CppType, CppName) \
	class COREUOBJECT_API ClassName : public UE::CoreUObject::Private::TNumericProperty<CppType> \
	{ \
		DECLARE_VORNIC_FIELD(ClassName, FNumericProperty) \
	public: \
		explicit ClassName(const FPropertyParams& Params) : UE::CoreUObject::Private::TNumericProperty<CppType>(Params) {} \
		FString GetCPPType() const override { return TEXT(CppName); } \
	};

VORNIC_NUMERIC_PROPERTY(FInt8Property, int8, "int8")
VORNIC_NUMERIC_PROPERTY(FInt16Property, int16, "int16")
VORNIC_NUMERIC_PROPERTY(FIntProperty, int32, "int32")
VORNIC_NUMERIC_PROPERTY(FInt64Property, int64, "int64")
VORNIC_NUMERIC_PROPERTY(FUInt16Property, uint16, "uint16")
VORNIC_NUMERIC_PROPERTY(FUInt32Property, uint32, "uint32")
VORNIC_NUMERIC_PROPERTY(FUInt64Property, uint64, "uint64")
VORNIC_NUMERIC_PROPERTY(FFloatProperty, float, "float")
VORNIC_NUMERIC_PROPERTY(FDoubleProperty, double, "double")

// uint8, optionally holding an enum (TEnumAsByte).
class COREUOBJECT_API FByteProperty : public UE::CoreUObject::Private::TNumericProperty<uint8>
{
	DECLARE_VORNIC_FIELD(FByteProperty, FNumericProperty)
public:
	FByteProperty(const FPropertyParams& Params, UEnum* (*InEnumGetter)() = nullptr)
		: TNumericProperty<uint8>(Params), EnumGetter(InEnumGetter)
	{
	}
	FString GetCPPType() const override;
	UEnum* GetIntPropertyEnum() const override { return EnumGetter ? EnumGetter() : nullptr; }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;

	UEnum* (*EnumGetter)() = nullptr;
};

// An enum class (or plain enum) stored in its underlying integer type.
class COREUOBJECT_API FEnumProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FEnumProperty, FProperty)
public:
	FEnumProperty(const FPropertyParams& Params, int32 InElementSize, FNumericProperty* InUnderlying, UEnum* (*InEnumGetter)());
	~FEnumProperty() override;

	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { UnderlyingProp->InitializeValue(Dest); }
	void DestroyValue(void*) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override { UnderlyingProp->CopySingleValue(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override { return UnderlyingProp->Identical(A, B, PortFlags); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;

	FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }
	UEnum* GetEnum() const { return EnumGetter ? EnumGetter() : nullptr; }

private:
	FNumericProperty* UnderlyingProp = nullptr;
	UEnum* (*EnumGetter)() = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Booleans: a plain bool member, or a bit-field read and written through accessors.

class COREUOBJECT_API FBoolProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FBoolProperty, FProperty)
public:
	using FGetter = bool (*)(const void* Container);
	using FSetter = void (*)(void* Container, bool Value);

	explicit FBoolProperty(const FPropertyParams& Params);
	FBoolProperty(const FPropertyParams& Params, FGetter InGetter, FSetter InSetter);

	bool IsNativeBool() const { return Getter == nullptr; }
	// Value pointers of a bit-field property are the container itself.
	bool GetPropertyValue(const void* A) const { return Getter ? Getter(A) : *static_cast<const bool*>(A); }
	void SetPropertyValue(void* A, bool Value) const
	{
		if (Setter)
		{
			Setter(A, Value);
		}
		else
		{
			*static_cast<bool*>(A) = Value;
		}
	}
	bool GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return GetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
	}
	void SetPropertyValue_InContainer(void* Container, bool Value, int32 ArrayIndex = 0) const
	{
		SetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
	}

	FString GetCPPType() const override { return IsNativeBool() ? TEXT("bool") : TEXT("uint8"); }
	void InitializeValue(void* Dest) const override { SetPropertyValue(Dest, false); }
	void DestroyValue(void*) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override { SetPropertyValue(Dest, GetPropertyValue(Src)); }
	bool Identical(const void* A, const void* B, uint32) const override { return B != nullptr && GetPropertyValue(A) == GetPropertyValue(B); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;

protected:
	void* ContainerToValue(void* Container, int32 ArrayIndex) const override
	{
		return Getter ? Container : FProperty::ContainerToValue(Container, ArrayIndex);
	}

private:
	FGetter Getter = nullptr;
	FSetter Setter = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Text-like values

#define VORNIC_TEXTLIKE_PROPERTY(ClassName, CppType, CppName) \
	class COREUOBJECT_API ClassName : public UE::CoreUObject::Private::TProperty<CppType, FProperty> \
	{ \
		DECLARE_VORNIC_FIELD(ClassName, FProperty) \
	public: \
		explicit ClassName(const FPropertyParams& Params) : TProperty<CppType, FProperty>(Params) {} \
		FString GetCPPType() const override { return TEXT(CppName); } \
		bool Identical(const void* A, const void* B, uint32 PortFlags) const override; \
		void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override; \
		const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override; \
	};

VORNIC_TEXTLIKE_PROPERTY(FStrProperty, FString, "FString")
VORNIC_TEXTLIKE_PROPERTY(FNameProperty, FName, "FName")
VORNIC_TEXTLIKE_PROPERTY(FTextProperty, FText, "FText")

// ---------------------------------------------------------------------------------------------
// Structs

class COREUOBJECT_API FStructProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FStructProperty, FProperty)
public:
	FStructProperty(const FPropertyParams& Params, int32 InElementSize, UScriptStruct* (*InStructGetter)());

	// The struct type, resolved on first use.
	UScriptStruct* GetStruct() const { return StructGetter(); }
	// Engine spelling: StructProperty->Struct->...
	struct FStructRef
	{
		const FStructProperty* Owner;
		operator UScriptStruct*() const { return Owner->GetStruct(); }
		UScriptStruct* operator->() const { return Owner->GetStruct(); }
		bool operator==(const UScriptStruct* Other) const { return Owner->GetStruct() == Other; }
	};
	FStructRef Struct{this};

	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override;
	void CopySingleValue(void* Dest, const void* Src) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;

private:
	UScriptStruct* (*StructGetter)() = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Object references

class COREUOBJECT_API FObjectPropertyBase : public FProperty
{
	DECLARE_VORNIC_FIELD(FObjectPropertyBase, FProperty)
public:
	FObjectPropertyBase(const FPropertyParams& Params, int32 InElementSize, UClass* (*InClassGetter)());

	UClass* GetPropertyClass() const { return ClassGetter ? ClassGetter() : nullptr; }
	struct FClassRef
	{
		const FObjectPropertyBase* Owner;
		operator UClass*() const { return Owner->GetPropertyClass(); }
		UClass* operator->() const { return Owner->GetPropertyClass(); }
		bool operator==(const UClass* Other) const { return Owner->GetPropertyClass() == Other; }
	};
	FClassRef PropertyClass{this};

	virtual UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const = 0;
	virtual void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const = 0;
	UObject* GetObjectPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return GetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
	}
	void SetObjectPropertyValue_InContainer(void* Container, UObject* Value, int32 ArrayIndex = 0) const
	{
		SetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
	}

	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;

private:
	UClass* (*ClassGetter)() = nullptr;
};

namespace UE::CoreUObject::Private
{
	template <typename CppType, typename BaseType>
	class TObjectRefProperty : public TProperty<CppType, BaseType>
	{
	public:
		using TProperty<CppType, BaseType>::TProperty;
	};
}

// Raw object pointers and TObjectPtr.
class COREUOBJECT_API FObjectProperty : public UE::CoreUObject::Private::TProperty<UObject*, FObjectPropertyBase>
{
	DECLARE_VORNIC_FIELD(FObjectProperty, FObjectPropertyBase)
public:
	FObjectProperty(const FPropertyParams& Params, UClass* (*InClassGetter)()) : TProperty(Params, InClassGetter) {}
	FString GetCPPType() const override;
	UObject* GetObjectPropertyValue(const void* A) const override { return *static_cast<UObject* const*>(A); }
	void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<UObject**>(A) = Value; }
};

class COREUOBJECT_API FWeakObjectProperty : public UE::CoreUObject::Private::TProperty<FWeakObjectPtr, FObjectPropertyBase>
{
	DECLARE_VORNIC_FIELD(FWeakObjectProperty, FObjectPropertyBase)
public:
	FWeakObjectProperty(const FPropertyParams& Params, UClass* (*InClassGetter)()) : TProperty(Params, InClassGetter) {}
	FString GetCPPType() const override;
	UObject* GetObjectPropertyValue(const void* A) const override { return static_cast<const FWeakObjectPtr*>(A)->Get(); }
	void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<FWeakObjectPtr*>(A) = Value; }
};

class COREUOBJECT_API FSoftObjectProperty : public UE::CoreUObject::Private::TProperty<FSoftObjectPtr, FObjectPropertyBase>
{
	DECLARE_VORNIC_FIELD(FSoftObjectProperty, FObjectPropertyBase)
public:
	FSoftObjectProperty(const FPropertyParams& Params, UClass* (*InClassGetter)()) : TProperty(Params, InClassGetter) {}
	FString GetCPPType() const override;
	UObject* GetObjectPropertyValue(const void* A) const override { return static_cast<const FSoftObjectPtr*>(A)->Get(); }
	void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<FSoftObjectPtr*>(A) = FSoftObjectPtr(Value); }
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
};

// TSubclassOf<T> (and raw UClass*): an object property whose values are classes derived from MetaClass.
class COREUOBJECT_API FClassProperty : public FObjectProperty
{
	DECLARE_VORNIC_FIELD(FClassProperty, FObjectProperty)
public:
	FClassProperty(const FPropertyParams& Params, UClass* (*InMetaClassGetter)());
	UClass* GetMetaClass() const { return MetaClassGetter ? MetaClassGetter() : nullptr; }
	struct FMetaClassRef
	{
		const FClassProperty* Owner;
		operator UClass*() const { return Owner->GetMetaClass(); }
		UClass* operator->() const { return Owner->GetMetaClass(); }
	};
	FMetaClassRef MetaClass{this};
	FString GetCPPType() const override;

private:
	UClass* (*MetaClassGetter)() = nullptr;
};

class COREUOBJECT_API FSoftClassProperty : public FSoftObjectProperty
{
	DECLARE_VORNIC_FIELD(FSoftClassProperty, FSoftObjectProperty)
public:
	FSoftClassProperty(const FPropertyParams& Params, UClass* (*InMetaClassGetter)());
	UClass* GetMetaClass() const { return MetaClassGetter ? MetaClassGetter() : nullptr; }
	FString GetCPPType() const override;

private:
	UClass* (*MetaClassGetter)() = nullptr;
};

// TScriptInterface<I>.
class COREUOBJECT_API FInterfaceProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FInterfaceProperty, FProperty)
public:
	struct FOps
	{
		void (*Construct)(void*);
		void (*Destruct)(void*);
		void (*Copy)(void*, const void*);
		UObject* (*GetObject)(const void*);
		void (*SetObject)(void*, UObject*);
	};
	FInterfaceProperty(const FPropertyParams& Params, int32 InElementSize, UClass* (*InInterfaceClassGetter)(), const FOps* InOps);
	UClass* GetInterfaceClass() const { return InterfaceClassGetter ? InterfaceClassGetter() : nullptr; }
	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32) const override { return B != nullptr && Ops->GetObject(A) == Ops->GetObject(B); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
	UObject* GetObjectValue(const void* A) const { return Ops->GetObject(A); }

private:
	UClass* (*InterfaceClassGetter)() = nullptr;
	const FOps* Ops = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Containers

class COREUOBJECT_API FArrayProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FArrayProperty, FProperty)
public:
	struct FOps
	{
		void (*Construct)(void*);
		void (*Destruct)(void*);
		void (*Copy)(void*, const void*);
		int32 (*Num)(const void*);
		void (*SetNum)(void*, int32);
		void* (*GetData)(void*);
		void (*RemoveAt)(void*, int32 Index, int32 Count);
		void (*InsertDefaulted)(void*, int32 Index);
	};
	FArrayProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InInner, const FOps* InOps);
	~FArrayProperty() override;

	FProperty* Inner = nullptr;
	const FOps* Ops = nullptr;

	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
};

// Element access to an array property's value.
class COREUOBJECT_API FScriptArrayHelper
{
public:
	FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray)
		: Property(InProperty), Array(const_cast<void*>(InArray))
	{
	}
	static FScriptArrayHelper CreateHelperFormInnerProperty(const FArrayProperty* P, const void* InArray) { return FScriptArrayHelper(P, InArray); }

	int32 Num() const { return Property->Ops->Num(Array); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	uint8* GetRawPtr(int32 Index = 0) const
	{
		return static_cast<uint8*>(Property->Ops->GetData(Array)) + static_cast<SIZE_T>(Index) * Property->Inner->ElementSize;
	}
	void Resize(int32 NewNum) { Property->Ops->SetNum(Array, NewNum); }
	void EmptyValues(int32 = 0) { Resize(0); }
	int32 AddValue()
	{
		const int32 Index = Num();
		Resize(Index + 1);
		return Index;
	}
	int32 AddValues(int32 Count)
	{
		const int32 Index = Num();
		Resize(Index + Count);
		return Index;
	}
	void InsertValues(int32 Index, int32 Count = 1)
	{
		for (int32 I = 0; I < Count; ++I)
		{
			Property->Ops->InsertDefaulted(Array, Index);
		}
	}
	void RemoveValues(int32 Index, int32 Count = 1) { Property->Ops->RemoveAt(Array, Index, Count); }

private:
	const FArrayProperty* Property;
	void* Array;
};

class COREUOBJECT_API FMapProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FMapProperty, FProperty)
public:
	struct FOps
	{
		void (*Construct)(void*);
		void (*Destruct)(void*);
		void (*Copy)(void*, const void*);
		int32 (*Num)(const void*);
		void (*Empty)(void*);
		// Visits every pair in iteration order.
		void (*ForEach)(void*, TFunctionRef<void(void* Key, void* Value)>);
		// The value for Key, added (default-constructed) when missing.
		void* (*FindOrAdd)(void*, const void* Key);
		void* (*Find)(void*, const void* Key);
		bool (*Remove)(void*, const void* Key);
		void (*ConstructKey)(void*);
		void (*DestructKey)(void*);
	};
	FMapProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InKey, FProperty* InValue, const FOps* InOps);
	~FMapProperty() override;

	FProperty* KeyProp = nullptr;
	FProperty* ValueProp = nullptr;
	const FOps* Ops = nullptr;

	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
};

class COREUOBJECT_API FScriptMapHelper
{
public:
	FScriptMapHelper(const FMapProperty* InProperty, const void* InMap) : Property(InProperty), Map(const_cast<void*>(InMap)) {}
	int32 Num() const { return Property->Ops->Num(Map); }
	void EmptyValues() { Property->Ops->Empty(Map); }
	void ForEach(TFunctionRef<void(void* Key, void* Value)> Visit) const { Property->Ops->ForEach(Map, Visit); }
	void* FindOrAdd(const void* Key) { return Property->Ops->FindOrAdd(Map, Key); }
	void* FindValueFromHash(const void* Key) const { return Property->Ops->Find(Map, Key); }
	bool RemovePair(const void* Key) { return Property->Ops->Remove(Map, Key); }
	FProperty* GetKeyProperty() const { return Property->KeyProp; }
	FProperty* GetValueProperty() const { return Property->ValueProp; }

private:
	const FMapProperty* Property;
	void* Map;
};

class COREUOBJECT_API FSetProperty : public FProperty
{
	DECLARE_VORNIC_FIELD(FSetProperty, FProperty)
public:
	struct FOps
	{
		void (*Construct)(void*);
		void (*Destruct)(void*);
		void (*Copy)(void*, const void*);
		int32 (*Num)(const void*);
		void (*Empty)(void*);
		void (*ForEach)(void*, TFunctionRef<void(void* Element)>);
		void (*Add)(void*, const void* Element);
		bool (*Contains)(const void*, const void* Element);
	};
	FSetProperty(const FPropertyParams& Params, int32 InElementSize, FProperty* InElement, const FOps* InOps);
	~FSetProperty() override;

	FProperty* ElementProp = nullptr;
	const FOps* Ops = nullptr;

	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
};

class COREUOBJECT_API FScriptSetHelper
{
public:
	FScriptSetHelper(const FSetProperty* InProperty, const void* InSet) : Property(InProperty), Set(const_cast<void*>(InSet)) {}
	int32 Num() const { return Property->Ops->Num(Set); }
	void EmptyElements() { Property->Ops->Empty(Set); }
	void ForEach(TFunctionRef<void(void* Element)> Visit) const { Property->Ops->ForEach(Set, Visit); }
	void AddElement(const void* Element) { Property->Ops->Add(Set, Element); }
	FProperty* GetElementProperty() const { return Property->ElementProp; }

private:
	const FSetProperty* Property;
	void* Set;
};

// ---------------------------------------------------------------------------------------------
// Dynamic delegates

class COREUOBJECT_API FDelegateProperty : public UE::CoreUObject::Private::TProperty<FScriptDelegate, FProperty>
{
	DECLARE_VORNIC_FIELD(FDelegateProperty, FProperty)
public:
	using TProperty::TProperty;
	UFunction* SignatureFunction = nullptr;
	FString GetCPPType() const override { return TEXT("FScriptDelegate"); }
	bool Identical(const void* A, const void* B, uint32) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
};

class COREUOBJECT_API FMulticastDelegateProperty : public UE::CoreUObject::Private::TProperty<FMulticastScriptDelegate, FProperty>
{
	DECLARE_VORNIC_FIELD(FMulticastDelegateProperty, FProperty)
public:
	using TProperty::TProperty;
	UFunction* SignatureFunction = nullptr;
	FString GetCPPType() const override { return TEXT("FMulticastScriptDelegate"); }
	bool Identical(const void* A, const void* B, uint32) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText) const override;
	const FMulticastScriptDelegate* GetMulticastDelegate(const void* PropertyValue) const { return static_cast<const FMulticastScriptDelegate*>(PropertyValue); }
};
using FMulticastInlineDelegateProperty = FMulticastDelegateProperty;

// ---------------------------------------------------------------------------------------------
// Casting and iteration

template <typename FieldType>
FieldType* CastField(FField* Src)
{
	return (Src != nullptr && Src->IsA(FieldType::StaticClass())) ? static_cast<FieldType*>(Src) : nullptr;
}
template <typename FieldType>
const FieldType* CastField(const FField* Src)
{
	return (Src != nullptr && Src->IsA(FieldType::StaticClass())) ? static_cast<const FieldType*>(Src) : nullptr;
}
template <typename FieldType>
FieldType* CastFieldChecked(FField* Src)
{
	FieldType* Result = CastField<FieldType>(Src);
	check(Result != nullptr);
	return Result;
}
template <typename FieldType>
const FieldType* CastFieldChecked(const FField* Src)
{
	const FieldType* Result = CastField<FieldType>(Src);
	check(Result != nullptr);
	return Result;
}

enum class EFieldIteratorFlags
{
	ExcludeSuper,
	IncludeSuper,
};
namespace EFieldIterationFlags
{
	enum Type
	{
		None = 0,
		IncludeSuper = 1,
		Default = IncludeSuper,
	};
}

// Iterates the properties of a struct (its own, then each super's) that are of FieldType.
template <typename FieldType>
class TFieldIterator
{
public:
	explicit TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags SuperFlags = EFieldIteratorFlags::IncludeSuper)
	{
		for (const UStruct* S = InStruct; S != nullptr; S = (SuperFlags == EFieldIteratorFlags::IncludeSuper) ? S->GetSuperStruct() : nullptr)
		{
			for (FProperty* P : S->GetOwnProperties())
			{
				if (P->IsA(FieldType::StaticClass()))
				{
					Fields.Add(static_cast<FieldType*>(P));
				}
			}
		}
	}
	explicit operator bool() const { return Index < Fields.Num(); }
	bool operator!() const { return Index >= Fields.Num(); }
	TFieldIterator& operator++()
	{
		++Index;
		return *this;
	}
	FieldType* operator*() const { return Fields[Index]; }
	FieldType* operator->() const { return Fields[Index]; }

private:
	TArray<FieldType*> Fields;
	int32 Index = 0;
};

template <typename FieldType>
class TFieldRange
{
public:
	explicit TFieldRange(const UStruct* InStruct, EFieldIteratorFlags SuperFlags = EFieldIteratorFlags::IncludeSuper)
	{
		for (TFieldIterator<FieldType> It(InStruct, SuperFlags); It; ++It)
		{
			Fields.Add(*It);
		}
	}
	auto begin() const { return Fields.begin(); }
	auto end() const { return Fields.end(); }

private:
	TArray<FieldType*> Fields;
};

COREUOBJECT_API FProperty* FindFProperty(const UStruct* Owner, FName FieldName);
template <typename FieldType>
FieldType* FindFProperty(const UStruct* Owner, FName FieldName)
{
	return CastField<FieldType>(FindFProperty(Owner, FieldName));
}
