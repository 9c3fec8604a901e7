#include "UObject/Class.h"

#include "Delegates/DelegateUFunctionHandler.h"
#include "Logging/LogMacros.h"
#include "ObjectArray.h"
#include "UObject/Interface.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogClass, Log, All);

namespace UE::CoreUObject::Private
{
	UObject* ConstructWithInitializer(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, SIZE_T Size, SIZE_T Align, FClassConstructor Constructor);
}

using namespace UE::CoreUObject::Private;

// Meta data ------------------------------------------------------------------------------------

namespace UE::CoreUObject
{
	FMetaData::FMetaData(FMetaInit Init)
	{
		for (const auto& Pair : Init)
		{
			Values.Add(FName(Pair.first), FString(Pair.second));
		}
	}

	bool FMetaData::Has(const TCHAR* Key) const
	{
		return Values.Contains(FName(Key, FNAME_Find));
	}

	const FString& FMetaData::Get(const TCHAR* Key) const
	{
		static const FString Empty;
		const FString* Found = Values.Find(FName(Key, FNAME_Find));
		return Found ? *Found : Empty;
	}

	void FMetaData::Set(const TCHAR* Key, const FString& Value)
	{
		Values.Add(FName(Key), Value);
	}
}

// Intrinsic classes ----------------------------------------------------------------------------

#define VORNIC_INTRINSIC_CLASS(Type, ShortName, SuperType, Flags) \
	UClass* Type::StaticClass() \
	{ \
		static UClass* Class = ConstructClass({TEXT(ShortName), TEXT("/Script/CoreUObject"), &SuperType::StaticClass, sizeof(Type), alignof(Type), \
			&InternalConstructor<Type>, CLASS_Native | Flags, nullptr, nullptr, nullptr, 0, {}}); \
		return Class; \
	}

VORNIC_INTRINSIC_CLASS(UField, "Field", UObject, CLASS_Abstract)
VORNIC_INTRINSIC_CLASS(UStruct, "Struct", UField, CLASS_None)
VORNIC_INTRINSIC_CLASS(UScriptStruct, "ScriptStruct", UStruct, CLASS_None)
VORNIC_INTRINSIC_CLASS(UClass, "Class", UStruct, CLASS_None)
VORNIC_INTRINSIC_CLASS(UFunction, "Function", UStruct, CLASS_None)
VORNIC_INTRINSIC_CLASS(UEnum, "Enum", UField, CLASS_None)
VORNIC_INTRINSIC_CLASS(UPackage, "Package", UObject, CLASS_None)
VORNIC_INTRINSIC_CLASS(UInterface, "Interface", UObject, CLASS_Abstract | CLASS_Interface)

// UField / UStruct -----------------------------------------------------------------------------

FText UField::GetDisplayNameText() const
{
	const FString& Display = GetMetaData(TEXT("DisplayName"));
	return FText::FromString(Display.IsEmpty() ? GetName() : Display);
}

UStruct::~UStruct()
{
	for (FProperty* P : OwnProperties)
	{
		delete P;
	}
	OwnProperties.Empty();
}

bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	for (const UStruct* S = this; S; S = S->SuperStruct)
	{
		if (S == SomeBase)
		{
			return true;
		}
	}
	return false;
}

TArray<FProperty*> UStruct::GetAllProperties() const
{
	TArray<FProperty*> Result;
	if (SuperStruct != nullptr)
	{
		Result = SuperStruct->GetAllProperties();
	}
	Result.Append(OwnProperties);
	return Result;
}

FProperty* UStruct::FindPropertyByName(FName InName) const
{
	for (const UStruct* S = this; S; S = S->SuperStruct)
	{
		for (FProperty* P : S->OwnProperties)
		{
			if (P->GetFName() == InName)
			{
				return P;
			}
		}
	}
	return nullptr;
}

void UStruct::AddOwnedProperty(FProperty* Property)
{
	Property->SetOwner(this);
	OwnProperties.Add(Property);
}

FProperty* FindFProperty(const UStruct* Owner, FName FieldName)
{
	return Owner ? Owner->FindPropertyByName(FieldName) : nullptr;
}

// UScriptStruct --------------------------------------------------------------------------------

void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		Ops->Construct(static_cast<uint8*>(Dest) + I * Ops->Size);
	}
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		Ops->Destruct(static_cast<uint8*>(Dest) + I * Ops->Size);
	}
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
	for (int32 I = 0; I < ArrayDim; ++I)
	{
		uint8* D = static_cast<uint8*>(Dest) + I * Ops->Size;
		const uint8* S = static_cast<const uint8*>(Src) + I * Ops->Size;
		if (Ops->Copy)
		{
			Ops->Copy(D, S);
		}
		else
		{
			for (FProperty* P : GetAllProperties())
			{
				P->CopyCompleteValue_InContainer(D, S);
			}
		}
	}
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
	if (Ops->Identical)
	{
		return Ops->Identical(A, B);
	}
	for (FProperty* P : GetAllProperties())
	{
		for (int32 I = 0; I < P->ArrayDim; ++I)
		{
			if (!P->Identical_InContainer(A, B, I, PortFlags))
			{
				return false;
			}
		}
	}
	return true;
}

// UEnum ----------------------------------------------------------------------------------------

namespace
{
	FString StripEnumPrefix(const FString& Name)
	{
		const int32 Sep = Name.Find(TEXT("::"));
		return Sep == INDEX_NONE ? Name : Name.Mid(Sep + 2);
	}
}

FName UEnum::GetNameByIndex(int32 Index) const
{
	return Names.IsValidIndex(Index) ? Names[Index] : NAME_None;
}

int64 UEnum::GetValueByIndex(int32 Index) const
{
	return Values.IsValidIndex(Index) ? Values[Index] : static_cast<int64>(INDEX_NONE);
}

int32 UEnum::GetIndexByValue(int64 Value) const
{
	for (int32 I = 0; I < Values.Num(); ++I)
	{
		if (Values[I] == Value)
		{
			return I;
		}
	}
	return INDEX_NONE;
}

int32 UEnum::GetIndexByName(const FName InName) const
{
	const FString Wanted = InName.ToString();
	for (int32 I = 0; I < Names.Num(); ++I)
	{
		const FString Full = Names[I].ToString();
		if (Full == Wanted || StripEnumPrefix(Full) == Wanted)
		{
			return I;
		}
	}
	return INDEX_NONE;
}

FName UEnum::GetNameByValue(int64 Value) const
{
	const int32 Index = GetIndexByValue(Value);
	return Index == INDEX_NONE ? NAME_None : Names[Index];
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
	const int32 Index = GetIndexByValue(Value);
	return Index == INDEX_NONE ? FString() : StripEnumPrefix(Names[Index].ToString());
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
	return Names.IsValidIndex(Index) ? StripEnumPrefix(Names[Index].ToString()) : FString();
}

int64 UEnum::GetValueByName(FName InName) const
{
	const int32 Index = GetIndexByName(InName);
	return Index == INDEX_NONE ? static_cast<int64>(INDEX_NONE) : Values[Index];
}

int64 UEnum::GetValueByNameString(const FString& SearchString) const
{
	return GetValueByName(FName(*SearchString));
}

FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
	if (!Names.IsValidIndex(Index))
	{
		return FText::GetEmpty();
	}
	const FString& Display = EntryMeta[Index].Get(TEXT("DisplayName"));
	return FText::FromString(Display.IsEmpty() ? GetNameStringByIndex(Index) : Display);
}

FText UEnum::GetDisplayNameTextByValue(int64 Value) const
{
	return GetDisplayNameTextByIndex(GetIndexByValue(Value));
}

int64 UEnum::GetMaxEnumValue() const
{
	int64 Max = 0;
	bool bAny = false;
	for (int64 V : Values)
	{
		Max = bAny ? std::max(Max, V) : V;
		bAny = true;
	}
	return Max;
}

bool UEnum::IsValidEnumValue(int64 Value) const
{
	return GetIndexByValue(Value) != INDEX_NONE;
}

FString UEnum::GetMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return MetaData.Get(Key);
	}
	return EntryMeta.IsValidIndex(NameIndex) ? EntryMeta[NameIndex].Get(Key) : FString();
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return MetaData.Has(Key);
	}
	return EntryMeta.IsValidIndex(NameIndex) && EntryMeta[NameIndex].Has(Key);
}

FString UEnum::GenerateFullEnumName(const TCHAR* InEnumName) const
{
	if (CppForm == ECppForm::Regular)
	{
		return FString(InEnumName);
	}
	return GetName() + TEXT("::") + InEnumName;
}

// UFunction ------------------------------------------------------------------------------------

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* P : OwnProperties)
	{
		if (P->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return P;
		}
	}
	return nullptr;
}

UClass* UFunction::GetOwnerClass() const
{
	return dynamic_cast<UClass*>(GetOuter());
}

void UFunction::Invoke(UObject* Obj, void* Parms) const
{
	if (Func == nullptr)
	{
		return;
	}
	if (Parms != nullptr)
	{
		Func(Obj, Parms);
		return;
	}
	// Callers without arguments (input bindings, replication notifications, tests) pass no block:
	// the thunk still reads one, so it gets a default-constructed block of its own.
	alignas(std::max_align_t) uint8 Small[128];
	std::unique_ptr<uint8[]> Large;
	uint8* Block = Small;
	if (ParmsSize > sizeof(Small))
	{
		Large.reset(new uint8[ParmsSize]);
		Block = Large.get();
	}
	std::memset(Block, 0, std::max<size_t>(ParmsSize, 1));
	InitializeParms(Block);
	Func(Obj, Block);
	DestroyParms(Block);
}

bool UFunction::Validate(UObject* Obj, void* Parms) const
{
	return ValidateFunc == nullptr || ValidateFunc(Obj, Parms);
}

void UFunction::InitializeParms(void* Parms) const
{
	if (ParmsOps && ParmsOps->Construct)
	{
		ParmsOps->Construct(Parms);
	}
}

void UFunction::DestroyParms(void* Parms) const
{
	if (ParmsOps && ParmsOps->Destruct)
	{
		ParmsOps->Destruct(Parms);
	}
}

// UClass ---------------------------------------------------------------------------------------

bool UClass::ImplementsInterface(const UClass* SomeInterface) const
{
	if (SomeInterface == nullptr)
	{
		return false;
	}
	for (const UClass* C = this; C; C = C->GetSuperClass())
	{
		if (C->PendingInterfaces != nullptr)
		{
			UClass* Self = const_cast<UClass*>(C);
			for (int32 I = 0; I < C->NumPendingInterfaces; ++I)
			{
				if (UClass* Iface = C->PendingInterfaces[I]())
				{
					Self->Interfaces.Add(FImplementedInterface{Iface});
				}
			}
			Self->PendingInterfaces = nullptr;
			Self->NumPendingInterfaces = 0;
		}
		for (const FImplementedInterface& I : C->Interfaces)
		{
			if (I.Class != nullptr && I.Class->IsChildOf(SomeInterface))
			{
				return true;
			}
		}
	}
	return false;
}

FName UClass::GetDefaultObjectName() const
{
	return FName(*(FString(TEXT("Default__")) + GetName()));
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	if (ClassDefaultObject == nullptr && bCreateIfNeeded && !bCreatingDefaultObject && ClassConstructor != nullptr)
	{
		bCreatingDefaultObject = true;
		if (SuperStruct != nullptr)
		{
			static_cast<UClass*>(SuperStruct)->GetDefaultObject();
		}
		FStaticConstructObjectParameters Params(this);
		Params.Outer = GetOuter();
		Params.Name = GetDefaultObjectName();
		Params.SetFlags = RF_ClassDefaultObject | RF_Public | RF_ArchetypeObject;
		ClassDefaultObject = StaticConstructObject_Internal(Params);
		if (ClassDefaultObject)
		{
			ClassDefaultObject->AddToRoot();
		}
		bCreatingDefaultObject = false;
	}
	return ClassDefaultObject;
}

UFunction* UClass::FindFunctionByName(FName InName, bool bIncludeSuper) const
{
	for (const UClass* C = this; C; C = bIncludeSuper ? C->GetSuperClass() : nullptr)
	{
		if (UFunction* const* Found = C->FuncMap.Find(InName))
		{
			return *Found;
		}
	}
	// Functions of implemented interfaces.
	if (bIncludeSuper)
	{
		for (const UClass* C = this; C; C = C->GetSuperClass())
		{
			ImplementsInterface(UInterface::StaticClass());
			for (const FImplementedInterface& I : C->Interfaces)
			{
				if (I.Class && I.Class != this)
				{
					if (UFunction* F = I.Class->FindFunctionByName(InName, false))
					{
						return F;
					}
				}
			}
		}
	}
	return nullptr;
}

void UClass::AddFunction(UFunction* Function)
{
	FuncMap.Add(Function->GetFName(), Function);
}

FName UClass::GetConfigName() const
{
	for (const UClass* C = this; C; C = C->GetSuperClass())
	{
		if (C->ClassConfigName != NAME_None)
		{
			return C->ClassConfigName;
		}
	}
	return NAME_None;
}

FString UClass::GetPrefixCPP() const
{
	for (const UClass* C = this; C; C = C->GetSuperClass())
	{
		if (C->GetName() == TEXT("Actor"))
		{
			return TEXT("A");
		}
	}
	return TEXT("U");
}

// Building -------------------------------------------------------------------------------------

namespace UE::CoreUObject::Private
{
	struct FClassBuilder
	{
		static void SetPendingInterfaces(UClass* Class, const FClassGetter* Interfaces, int32 Num)
		{
			Class->PendingInterfaces = const_cast<FClassGetter*>(Interfaces);
			Class->NumPendingInterfaces = Num;
		}
	};

	template <typename T>
	T* ConstructMetaObject(const TCHAR* Package, FName Name, UObject* OuterOverride = nullptr)
	{
		UObject* Outer = OuterOverride ? OuterOverride : reinterpret_cast<UObject*>(CreatePackage(Package));
		UObject* Obj = ConstructWithInitializer(nullptr, Outer, Name, RF_Public | RF_MarkAsNative, sizeof(T), alignof(T), &InternalConstructor<T>);
		T* Result = static_cast<T*>(Obj);
		Result->AddToRoot();
		return Result;
	}

	void FinishLayout(UStruct* Struct)
	{
		(void)Struct;
	}

	UClass* ConstructClass(const FClassParams& Params)
	{
		UClass* Class = ConstructMetaObject<UClass>(Params.Package, FName(Params.Name));
		Class->SuperStruct = Params.Super ? Params.Super() : nullptr;
		Class->PropertiesSize = static_cast<int32>(Params.Size);
		Class->MinAlignment = static_cast<int32>(Params.Align);
		Class->ClassAlignment = static_cast<int32>(Params.Align);
		Class->ClassConstructor = Params.Construct;
		Class->ClassFlags = Params.Flags | CLASS_Native;
		if (Params.ConfigName != nullptr)
		{
			Class->ClassConfigName = FName(Params.ConfigName);
			Class->ClassFlags |= CLASS_Config;
		}
		Class->MetaData = FMetaData(Params.Meta);
		if (Params.NumInterfaces > 0)
		{
			FClassBuilder::SetPendingInterfaces(Class, Params.Interfaces, Params.NumInterfaces);
		}
		if (Params.Build)
		{
			Params.Build(Class);
		}
		return Class;
	}

	UScriptStruct* ConstructStruct(const FStructParams& Params)
	{
		UScriptStruct* Struct = ConstructMetaObject<UScriptStruct>(Params.Package, FName(Params.Name));
		Struct->SuperStruct = Params.Super ? Params.Super() : nullptr;
		Struct->Ops = Params.Ops;
		Struct->PropertiesSize = Params.Ops ? Params.Ops->Size : 0;
		Struct->MinAlignment = Params.Ops ? Params.Ops->Alignment : 1;
		Struct->MetaData = FMetaData(Params.Meta);
		if (Params.Build)
		{
			Params.Build(Struct);
		}
		return Struct;
	}

	UEnum* ConstructEnum(const TCHAR* Name, const TCHAR* Package, UEnum::ECppForm Form, bool bAddMax, FMetaInit Meta, std::initializer_list<FEnumEntryInit> Entries)
	{
		UEnum* Enum = ConstructMetaObject<UEnum>(Package, FName(Name));
		Enum->CppForm = Form;
		Enum->MetaData = FMetaData(Meta);
		int64 Max = 0;
		bool bAny = false;
		for (const FEnumEntryInit& Entry : Entries)
		{
			Enum->Names.Add(FName(Entry.Name));
			Enum->Values.Add(Entry.Value);
			Enum->EntryMeta.Add(FMetaData(Entry.Meta));
			Max = bAny ? std::max(Max, Entry.Value) : Entry.Value;
			bAny = true;
		}
		if (bAddMax)
		{
			const FString MaxName = (Form == UEnum::ECppForm::Regular) ? FString(Name) + TEXT("_MAX")
				: FString(Name) + TEXT("::") + FString(Name) + TEXT("_MAX");
			Enum->Names.Add(FName(*MaxName));
			Enum->Values.Add(bAny ? Max + 1 : 0);
			UE::CoreUObject::FMetaData Hidden;
			Hidden.Set(TEXT("Hidden"), FString());
			Enum->EntryMeta.Add(Hidden);
		}
		return Enum;
	}

	void AddClassProperty(UClass* Class, FProperty* Property)
	{
		Class->AddOwnedProperty(Property);
	}

	void AddStructProperty(UScriptStruct* Struct, FProperty* Property)
	{
		Struct->AddOwnedProperty(Property);
	}

	UFunction* AddNativeFunction(UClass* Class, const TCHAR* Name, EFunctionFlags Flags, UFunction::FNativeFuncPtr Exec, UFunction::FValidateFuncPtr Validate, const FParmsOps* Ops, FMetaInit Meta)
	{
		UFunction* Function = ConstructMetaObject<UFunction>(nullptr, FName(Name), Class);
		Function->FunctionFlags = Flags | FUNC_Native;
		Function->Func = Exec;
		Function->ValidateFunc = Validate;
		Function->ParmsOps = Ops;
		Function->ParmsSize = Ops ? static_cast<uint16>(Ops->Size) : 0;
		Function->PropertiesSize = Function->ParmsSize;
		Function->MetaData = FMetaData(Meta);
		Class->AddFunction(Function);
		return Function;
	}

	void AddFunctionParameter(UFunction* Function, FProperty* Parameter)
	{
		Function->AddOwnedProperty(Parameter);
		if (Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Function->ReturnValueOffset = static_cast<uint16>(Parameter->GetOffset_ForUFunction());
		}
		else
		{
			++Function->NumParms;
		}
	}

	void SetParameterDefault(UFunction* Function, const TCHAR* ParamName, const TCHAR* DefaultText)
	{
		Function->ParameterDefaults.Add(FName(ParamName), FString(DefaultText));
		Function->FunctionFlags |= FUNC_HasDefaults;
	}

	namespace
	{
		std::mutex& RegistryMutex()
		{
			static std::mutex M;
			return M;
		}
		std::vector<FClassGetter>& PendingClasses()
		{
			static std::vector<FClassGetter> V;
			return V;
		}
		std::vector<FStructGetter>& PendingStructs()
		{
			static std::vector<FStructGetter> V;
			return V;
		}
		std::vector<FEnumGetter>& PendingEnums()
		{
			static std::vector<FEnumGetter> V;
			return V;
		}
	}

	FRegisterClass::FRegisterClass(FClassGetter Getter)
	{
		std::lock_guard<std::mutex> Lock(RegistryMutex());
		PendingClasses().push_back(Getter);
	}

	FRegisterStruct::FRegisterStruct(FStructGetter Getter)
	{
		std::lock_guard<std::mutex> Lock(RegistryMutex());
		PendingStructs().push_back(Getter);
	}

	FRegisterEnum::FRegisterEnum(FEnumGetter Getter)
	{
		std::lock_guard<std::mutex> Lock(RegistryMutex());
		PendingEnums().push_back(Getter);
	}
}

namespace UE::CoreUObject::Private
{
	UClass* FindClassByCppName(const TCHAR* CppName)
	{
		FString Name(CppName);
		if (Name.Len() > 1 && (Name[0] == 'U' || Name[0] == 'A') && FChar::IsUpper(Name[1]))
		{
			Name.RightChopInline(1);
		}
		if (UClass* Found = static_cast<UClass*>(StaticFindFirstObject(UClass::StaticClass(), *Name)))
		{
			return Found;
		}
		ProcessNewlyLoadedUObjects();
		return static_cast<UClass*>(StaticFindFirstObject(UClass::StaticClass(), *Name));
	}
}

// Builds every registered type that has not been built yet, so that lookups by name find them.
COREUOBJECT_API void ProcessNewlyLoadedUObjects()
{
	std::vector<FClassGetter> Classes;
	std::vector<FStructGetter> Structs;
	std::vector<FEnumGetter> Enums;
	{
		std::lock_guard<std::mutex> Lock(RegistryMutex());
		Classes.swap(PendingClasses());
		Structs.swap(PendingStructs());
		Enums.swap(PendingEnums());
	}
	for (FEnumGetter G : Enums)
	{
		G();
	}
	for (FStructGetter G : Structs)
	{
		G();
	}
	for (FClassGetter G : Classes)
	{
		G();
	}
}

// Reflected functions called from native delegates (BindUFunction / AddUFunction).
namespace
{
	class FDelegateFunctionHandler final : public IDelegateUFunctionHandler
	{
	public:
		bool HasFunction(const UObject* Object, const FName& FunctionName) const override
		{
			return Object != nullptr && Object->FindFunction(FunctionName) != nullptr;
		}

		void Invoke(UObject* Object, const FName& FunctionName, void* const* Arguments, int32 NumArguments, void* ReturnValue) const override
		{
			FScriptDelegate Delegate(Object, FunctionName);
			TArray<bool> Writable;
			Writable.SetNumZeroed(NumArguments + 1);
			UE::CoreUObject::Private::FDynamicCallArgs Args;
			Args.Args = Arguments;
			Args.Writable = Writable.GetData();
			Args.Sizes = nullptr;
			Args.Num = NumArguments;
			Args.ReturnValue = ReturnValue;
			Delegate.ProcessDelegateWithArgs(Args);
		}
	};

	struct FInstallDelegateHandler
	{
		FInstallDelegateHandler()
		{
			static FDelegateFunctionHandler Handler;
			SetDelegateUFunctionHandler(&Handler);
		}
	} GInstallDelegateHandler;
}
