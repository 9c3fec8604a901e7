#include "UObject/Object.h"

#include "Logging/LogMacros.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "ObjectArray.h"
#include "UObject/Class.h"
#include "UObject/Interface.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"
#include "Misc/Redaction.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

DEFINE_LOG_CATEGORY_STATIC(LogUObject, Log, All);

using UE::CoreUObject::Private::FObjectArray;

namespace UE::CoreUObject::Private
{
	// The initializers of the objects whose constructors are running on this thread, innermost first,
	// chained through the frames that run them. A plain pointer has no destructor, so objects can
	// still be made after the thread's other thread-locals are destroyed (a world kept in a static
	// and torn down at exit).
	struct FInitializerLink
	{
		FObjectInitializer* Initializer;
		FInitializerLink* Enclosing;
	};
	thread_local FInitializerLink* GInnermostInitializer = nullptr;
	std::atomic<bool> GIsCollecting{false};

	// Memory of every object comes from here, so that destruction can free it the same way.
	constexpr SIZE_T ObjectAlignment = 16;

	void* AllocateObjectMemory(SIZE_T Size, SIZE_T Align)
	{
		const SIZE_T UseAlign = std::max<SIZE_T>(Align, ObjectAlignment);
		void* Mem = ::operator new(Size, std::align_val_t(UseAlign));
		std::memset(Mem, 0, Size);
		return Mem;
	}

	void FreeObjectMemory(void* Mem, SIZE_T Align)
	{
		::operator delete(Mem, std::align_val_t(std::max<SIZE_T>(Align, ObjectAlignment)));
	}

	// Meta objects (classes, structs, enums, functions, packages) know their class by their C++ type.
	UClass* MetaClassOf(const UObject* Object)
	{
		if (dynamic_cast<const UClass*>(Object))
		{
			return UClass::StaticClass();
		}
		if (dynamic_cast<const UFunction*>(Object))
		{
			return UFunction::StaticClass();
		}
		if (dynamic_cast<const UScriptStruct*>(Object))
		{
			return UScriptStruct::StaticClass();
		}
		if (dynamic_cast<const UEnum*>(Object))
		{
			return UEnum::StaticClass();
		}
		if (dynamic_cast<const UPackage*>(Object))
		{
			return UPackage::StaticClass();
		}
		return UObject::StaticClass();
	}
}

using namespace UE::CoreUObject::Private;

struct FUObjectArrayAccess
{
	static void SetClass(UObject* Obj, UClass* Class) { Obj->ClassPrivate = Class; }
	static void SetName(UObject* Obj, FName Name) { Obj->NamePrivate = Name; }
	static void SetOuter(UObject* Obj, UObject* Outer) { Obj->OuterPrivate = Outer; }
	static int32 GetIndex(const UObject* Obj) { return Obj->InternalIndex; }
	static void ClearIndex(UObject* Obj) { Obj->InternalIndex = -1; }
	static UClass* GetRawClass(const UObject* Obj) { return Obj->ClassPrivate; }
};

UObject::UObject()
{
	FObjectInitializer* Init = FObjectInitializer::GetCurrent();
	if (Init != nullptr && Init->GetObj() == this)
	{
		ClassPrivate = Init->GetClass();
		NamePrivate = Init->GetName();
		OuterPrivate = Init->GetOuter();
		ObjectFlags = Init->GetFlags();
	}
	else
	{
		// Made without NewObject: give it a place in the transient package.
		OuterPrivate = nullptr;
	}
	InternalIndex = FObjectArray::Get().Add(this);
	if (NamePrivate == NAME_None)
	{
		NamePrivate = FName(TEXT("Object"), InternalIndex + 1);
	}
	FObjectArray::Get().AddName(OuterPrivate, NamePrivate, this);
}

UClass* UObject::ResolveIntrinsicClass() const
{
	ClassPrivate = MetaClassOf(this);
	return ClassPrivate;
}

UObject::UObject(const FObjectInitializer& ObjectInitializer) : UObject()
{
	(void)ObjectInitializer;
}

UObject::~UObject()
{
	if (InternalIndex >= 0)
	{
		FObjectArray::Get().RemoveName(OuterPrivate, NamePrivate, this);
		FObjectArray::Get().Remove(InternalIndex);
		InternalIndex = -1;
	}
}

UClass* UObject::StaticClass()
{
	static UClass* Class = ConstructClass({TEXT("Object"), TEXT("/Script/CoreUObject"), nullptr, sizeof(UObject), alignof(UObject),
		&InternalConstructor<UObject>, CLASS_Native, nullptr, nullptr, nullptr, 0, {}});
	return Class;
}

FString UObject::GetName() const
{
	return NamePrivate.ToString();
}

UPackage* UObject::GetOutermost() const
{
	const UObject* Top = this;
	while (Top->OuterPrivate != nullptr)
	{
		Top = Top->OuterPrivate;
	}
	return const_cast<UPackage*>(dynamic_cast<const UPackage*>(Top));
}

FString UObject::GetPathName(const UObject* StopOuter) const
{
	if (this == StopOuter)
	{
		return FString(TEXT("None"));
	}
	FString Result;
	if (OuterPrivate != nullptr && OuterPrivate != StopOuter)
	{
		Result = OuterPrivate->GetPathName(StopOuter);
		// Sub-objects of a package's top-level objects are separated by ':'.
		const bool bOuterIsTopLevel = OuterPrivate->OuterPrivate != nullptr &&
			dynamic_cast<const UPackage*>(OuterPrivate->OuterPrivate) != nullptr &&
			dynamic_cast<const UPackage*>(OuterPrivate) == nullptr;
		Result += bOuterIsTopLevel ? TEXT(":") : TEXT(".");
	}
	Result += GetName();
	return Result;
}

FString UObject::GetFullName(const UObject* StopOuter) const
{
	const UClass* Class = GetClass();
	return (Class ? Class->GetName() : FString(TEXT("Object"))) + TEXT(" ") + GetPathName(StopOuter);
}

bool UObject::IsTemplate(EObjectFlags TemplateTypes) const
{
	for (const UObject* O = this; O; O = O->OuterPrivate)
	{
		if (O->HasAnyFlags(TemplateTypes))
		{
			return true;
		}
	}
	return false;
}

bool UObject::IsA(const UClass* SomeBase) const
{
	const UClass* Class = GetClass();
	return SomeBase != nullptr && Class != nullptr && Class->IsChildOf(SomeBase);
}

UObject* UObject::GetTypedOuter(UClass* Target) const
{
	for (UObject* O = OuterPrivate; O; O = O->OuterPrivate)
	{
		if (O->IsA(Target))
		{
			return O;
		}
	}
	return nullptr;
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
	for (const UObject* O = OuterPrivate; O; O = O->OuterPrivate)
	{
		if (O == SomeOuter)
		{
			return true;
		}
	}
	return false;
}

bool UObject::Rename(const TCHAR* NewName, UObject* NewOuter, ERenameFlagsType Flags)
{
	UObject* TargetOuter = NewOuter ? NewOuter : OuterPrivate;
	FName TargetName = (NewName && *NewName) ? FName(NewName) : NamePrivate;
	if (NewName == nullptr && NewOuter != nullptr && FObjectArray::Get().FindByName(TargetOuter, TargetName) != nullptr)
	{
		TargetName = MakeUniqueObjectName(TargetOuter, GetClass(), FName(*NamePrivate.GetPlainNameString()));
	}
	UObject* Existing = FObjectArray::Get().FindByName(TargetOuter, TargetName);
	if (Existing != nullptr && Existing != this)
	{
		return false;
	}
	if (Flags & REN_Test)
	{
		return true;
	}
	UObject* OldOuter = OuterPrivate;
	const FName OldName = NamePrivate;
	FObjectArray::Get().RemoveName(OuterPrivate, NamePrivate, this);
	OuterPrivate = TargetOuter;
	NamePrivate = TargetName;
	FObjectArray::Get().AddName(OuterPrivate, NamePrivate, this);
	PostRename(OldOuter, OldName);
	return true;
}

void UObject::MarkAsGarbage()
{
	if (IsRooted())
	{
		UE_LOG(LogUObject, Warning, TEXT("%s is in the root set; it stays alive until removed from it"), *GetName());
	}
	FObjectArray::Get().SetGarbage(InternalIndex, true);
}

void UObject::ClearGarbage()
{
	FObjectArray::Get().SetGarbage(InternalIndex, false);
}

bool UObject::IsGarbage() const
{
	return FObjectArray::Get().IsGarbage(InternalIndex);
}

bool UObject::IsValidLowLevel() const
{
	return InternalIndex >= 0 && ClassPrivate != nullptr;
}

void UObject::AddToRoot()
{
	FObjectArray::Get().SetRooted(InternalIndex, true);
}

void UObject::RemoveFromRoot()
{
	FObjectArray::Get().SetRooted(InternalIndex, false);
}

bool UObject::IsRooted() const
{
	return FObjectArray::Get().IsRooted(InternalIndex);
}

void UObject::PostInitProperties()
{
}

void UObject::PostLoad()
{
}

void UObject::BeginDestroy()
{
}

void UObject::FinishDestroy()
{
	SetFlags(RF_FinishDestroyed);
}

bool UObject::ConditionalBeginDestroy()
{
	if (HasAnyFlags(RF_BeginDestroyed))
	{
		return false;
	}
	SetFlags(RF_BeginDestroyed);
	BeginDestroy();
	MarkAsGarbage();
	return true;
}

bool UObject::ConditionalFinishDestroy()
{
	if (HasAnyFlags(RF_FinishDestroyed))
	{
		return false;
	}
	FinishDestroy();
	SetFlags(RF_FinishDestroyed);
	return true;
}

UWorld* UObject::GetWorld() const
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return nullptr;
	}
	return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

UWorld* UObject::GetWorldChecked(bool& bSupported) const
{
	UWorld* World = GetWorld();
	bSupported = World != nullptr;
	return World;
}

UFunction* UObject::FindFunction(FName InName) const
{
	const UClass* Class = GetClass();
	return Class ? Class->FindFunctionByName(InName) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName InName) const
{
	UFunction* Found = FindFunction(InName);
	check(Found != nullptr);
	return Found;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (Function == nullptr)
	{
		return;
	}
	if (Function->HasAnyFunctionFlags(FUNC_Net))
	{
		UE::CoreUObject::CallRemoteFunction(this, Function, Parms);
		return;
	}
	Function->Invoke(this, Parms);
}

int32 UObject::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	(void)Function;
	(void)Stack;
	return FunctionCallspace::Local;
}

bool UObject::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	(void)Function;
	(void)Parms;
	(void)OutParms;
	(void)Stack;
	return false;
}

bool UObject::IsNameStableForNetworking() const
{
	return HasAnyFlags(RF_WasLoaded | RF_DefaultSubObject | RF_ClassDefaultObject);
}

void UObject::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	(void)OutLifetimeProps;
}

bool UObject::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
	return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

namespace
{
	// The next word of a command line; a quoted word keeps its spaces.
	bool NextWord(const TCHAR*& Str, FString& Out)
	{
		Str = UE::CoreUObject::Private::SkipWhitespace(Str);
		if (*Str == 0)
		{
			return false;
		}
		Out.Reset();
		if (*Str == '"')
		{
			++Str;
			while (*Str && *Str != '"')
			{
				if (*Str == '\\' && Str[1])
				{
					++Str;
				}
				Out.AppendChar(*Str++);
			}
			if (*Str == '"')
			{
				++Str;
			}
			return true;
		}
		while (*Str && *Str != ' ' && *Str != '\t')
		{
			Out.AppendChar(*Str++);
		}
		return true;
	}
}

bool UObject::CallFunctionByNameWithArguments(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor, bool bForceCallWithNonExec)
{
	(void)Executor;
	if (Cmd == nullptr)
	{
		return false;
	}
	const TCHAR* Str = Cmd;
	FString FuncName;
	if (!NextWord(Str, FuncName))
	{
		return false;
	}
	UFunction* Function = FindFunction(FName(*FuncName, FNAME_Find));
	if (Function == nullptr)
	{
		return false;
	}
	if (!Function->HasAnyFunctionFlags(FUNC_Exec) && !bForceCallWithNonExec)
	{
		return false;
	}

	TArray<FProperty*> Params;
	for (FProperty* P : Function->GetOwnProperties())
	{
		if (!P->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Params.Add(P);
		}
	}

	TArray<uint8> Storage;
	Storage.SetNumZeroed(std::max<int32>(Function->ParmsSize, 1) + 16);
	void* Parms = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15));
	Function->InitializeParms(Parms);

	bool bOk = true;
	for (int32 Index = 0; Index < Params.Num() && bOk; ++Index)
	{
		FProperty* P = Params[Index];
		FString Word;
		const bool bLast = Index == Params.Num() - 1;
		Str = UE::CoreUObject::Private::SkipWhitespace(Str);
		bool bHave;
		if (bLast && CastField<FStrProperty>(P) && *Str && *Str != '"')
		{
			// The last string parameter takes the rest of the line.
			Word = FString(Str).TrimEnd();
			Str += FCString::Strlen(Str);
			bHave = true;
		}
		else
		{
			bHave = NextWord(Str, Word);
		}
		if (!bHave)
		{
			if (const FString* Default = Function->ParameterDefaults.Find(P->GetFName()))
			{
				Word = *Default;
			}
			else if (P->HasAnyPropertyFlags(CPF_OutParm))
			{
				continue;
			}
			else
			{
				Ar.Log(FString::Printf(TEXT("%s: missing value for parameter '%s'"), *FuncName, *P->GetName()));
				bOk = false;
				break;
			}
		}
		void* Value = P->ContainerPtrToValuePtr<void>(Parms);
		if (CastField<FStrProperty>(P))
		{
			*static_cast<FString*>(Value) = Word;
		}
		else if (CastField<FNameProperty>(P))
		{
			*static_cast<FName*>(Value) = FName(*Word);
		}
		else if (P->ImportText_Direct(*Word, Value, this, PPF_None) == nullptr)
		{
			Ar.Log(FString::Printf(TEXT("%s: bad value '%s' for parameter '%s'"), *FuncName, *Word, *P->GetName()));
			bOk = false;
		}
	}
	if (bOk)
	{
		ProcessEvent(Function, Parms);
	}
	Function->DestroyParms(Parms);
	return bOk;
}

// Config -------------------------------------------------------------------------------------

namespace
{
	FString ConfigFileFor(FName ConfigName)
	{
		const FString Name = ConfigName.ToString();
		if (Name.IsEmpty() || ConfigName == NAME_None)
		{
			return FString();
		}
		if (Name == TEXT("Engine"))
		{
			return GEngineIni;
		}
		if (Name == TEXT("Game"))
		{
			return GGameIni;
		}
		if (Name == TEXT("Input"))
		{
			return GInputIni;
		}
		if (Name == TEXT("GameUserSettings"))
		{
			return GGameUserSettingsIni;
		}
		if (Name == TEXT("Editor"))
		{
			return GEditorIni;
		}
		return Name.EndsWith(TEXT(".ini")) ? Name : Name + TEXT(".ini");
	}
}

FString UObject::GetConfigFilename() const
{
	return GetClass() ? ConfigFileFor(GetClass()->GetConfigName()) : FString();
}

FString UObject::GetDefaultConfigFilename() const
{
	return GetConfigFilename();
}

void UObject::LoadConfig(UClass* ConfigClass, const TCHAR* Filename)
{
	UClass* Class = ConfigClass ? ConfigClass : GetClass();
	if (Class == nullptr || GConfig == nullptr)
	{
		return;
	}
	const FString File = Filename ? FString(Filename) : ConfigFileFor(Class->GetConfigName());
	if (File.IsEmpty())
	{
		return;
	}
	// Sections of the super classes first, so that a class's own section overrides them.
	TArray<UClass*> Chain;
	for (UClass* C = Class; C; C = C->GetSuperClass())
	{
		Chain.Insert(C, 0);
	}
	for (UClass* C : Chain)
	{
		const FString Section = C->GetPathName();
		for (TFieldIterator<FProperty> It(Class); It; ++It)
		{
			FProperty* P = *It;
			if (!P->HasAnyPropertyFlags(CPF_Config))
			{
				continue;
			}
			const FString Key = P->GetName();
			if (FArrayProperty* ArrayProp = CastField<FArrayProperty>(P))
			{
				TArray<FString> Values;
				if (GConfig->GetArray(*Section, *Key, Values, File) > 0)
				{
					FScriptArrayHelper Helper(ArrayProp, ArrayProp->ContainerPtrToValuePtr<void>(this));
					Helper.Resize(Values.Num());
					for (int32 I = 0; I < Values.Num(); ++I)
					{
						ArrayProp->Inner->ImportText_Direct(*Values[I], Helper.GetRawPtr(I), this, PPF_None);
					}
				}
				continue;
			}
			for (int32 Index = 0; Index < P->ArrayDim; ++Index)
			{
				const FString IndexedKey = P->ArrayDim > 1 ? FString::Printf(TEXT("%s[%d]"), *Key, Index) : Key;
				FString Value;
				if (GConfig->GetString(*Section, *IndexedKey, Value, File))
				{
					if (!P->SetValueFromText_InContainer(Value, this, Index))
					{
						// The value of a key that names a secret is not shown.
						UE_LOG(LogUObject, Warning, TEXT("Config value of %s could not be read: %s"), *Section, *FRedaction::Text(IndexedKey + TEXT("=") + Value));
					}
				}
			}
		}
	}
}

void UObject::SaveConfig(EPropertyFlags Flags, const TCHAR* Filename)
{
	UClass* Class = GetClass();
	if (Class == nullptr || GConfig == nullptr)
	{
		return;
	}
	const FString File = Filename ? FString(Filename) : ConfigFileFor(Class->GetConfigName());
	if (File.IsEmpty())
	{
		return;
	}
	const FString Section = Class->GetPathName();
	for (TFieldIterator<FProperty> It(Class); It; ++It)
	{
		FProperty* P = *It;
		if (!P->HasAnyPropertyFlags(Flags))
		{
			continue;
		}
		if (FArrayProperty* ArrayProp = CastField<FArrayProperty>(P))
		{
			FScriptArrayHelper Helper(ArrayProp, ArrayProp->ContainerPtrToValuePtr<void>(this));
			TArray<FString> Values;
			for (int32 I = 0; I < Helper.Num(); ++I)
			{
				FString V;
				ArrayProp->Inner->ExportTextItem_Direct(V, Helper.GetRawPtr(I), nullptr, this, PPF_None);
				Values.Add(V);
			}
			GConfig->SetArray(*Section, *P->GetName(), Values, File);
			continue;
		}
		for (int32 Index = 0; Index < P->ArrayDim; ++Index)
		{
			const FString Key = P->ArrayDim > 1 ? FString::Printf(TEXT("%s[%d]"), *P->GetName(), Index) : P->GetName();
			GConfig->SetString(*Section, *Key, *P->GetValueAsText_InContainer(this, Index), File);
		}
	}
	GConfig->Flush(false, File);
}

// Sub-objects and defaults --------------------------------------------------------------------

UObject* UObject::CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient)
{
	(void)bIsRequired;
	UClass* Class = ClassToCreateByDefault ? ClassToCreateByDefault : ReturnType;
	if (Class == nullptr)
	{
		return nullptr;
	}
	// A derived class's constructor may have asked for another class under this name.
	for (const FInitializerLink* Link = GInnermostInitializer; Link; Link = Link->Enclosing)
	{
		if (Link->Initializer->GetObj() != this)
		{
			continue;
		}
		if (UClass* Asked = Link->Initializer->FindSubobjectClass(SubobjectName))
		{
			if (Asked->IsChildOf(Class))
			{
				Class = Asked;
			}
			else
			{
				UE_LOG(LogUObject, Error, TEXT("%s: %s cannot stand for %s as the sub-object %s"), *GetName(), *Asked->GetName(), *Class->GetName(), *SubobjectName.ToString());
			}
		}
		break;
	}
	EObjectFlags Flags = RF_DefaultSubObject | (GetFlags() & (RF_ClassDefaultObject | RF_ArchetypeObject));
	if (bIsTransient)
	{
		Flags |= RF_Transient;
	}
	if (UObject* Existing = StaticFindObjectFast(nullptr, this, SubobjectName))
	{
		UE_LOG(LogUObject, Error, TEXT("%s already has a sub-object named %s"), *GetName(), *SubobjectName.ToString());
		return Existing->IsA(ReturnType) ? Existing : nullptr;
	}
	FStaticConstructObjectParameters Params(Class);
	Params.Outer = this;
	Params.Name = SubobjectName;
	Params.SetFlags = Flags;
	return StaticConstructObject_Internal(Params);
}

UObject* UObject::GetArchetype() const
{
	const UClass* Class = GetClass();
	return (Class && !HasAnyFlags(RF_ClassDefaultObject)) ? Class->GetDefaultObject() : nullptr;
}

// FObjectInitializer --------------------------------------------------------------------------

FObjectInitializer& FObjectInitializer::Get()
{
	FObjectInitializer* Current = GetCurrent();
	check(Current != nullptr);
	return *Current;
}

FObjectInitializer* FObjectInitializer::GetCurrent()
{
	return GInnermostInitializer ? GInnermostInitializer->Initializer : nullptr;
}

void FObjectInitializer::AssignSubobjectClass(FName SubobjectName, UClass* InClass) const
{
	for (TPair<FName, UClass*>& Entry : SubobjectClasses)
	{
		if (Entry.Key == SubobjectName)
		{
			Entry.Value = InClass;
			return;
		}
	}
	SubobjectClasses.Add(TPair<FName, UClass*>(SubobjectName, InClass));
}

UClass* FObjectInitializer::FindSubobjectClass(FName SubobjectName) const
{
	for (const TPair<FName, UClass*>& Entry : SubobjectClasses)
	{
		if (Entry.Key == SubobjectName)
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

UObject* FObjectInitializer::CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const
{
	UObject* OuterObj = SubobjectOuter ? SubobjectOuter : Obj;
	return OuterObj ? OuterObj->CreateDefaultSubobject(SubobjectName, ReturnType, ClassToCreateByDefault, bIsRequired, bIsTransient) : nullptr;
}

// Construction --------------------------------------------------------------------------------

namespace UE::CoreUObject::Private
{
	UObject* ConstructWithInitializer(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, SIZE_T Size, SIZE_T Align, FClassConstructor Constructor)
	{
		void* Mem = AllocateObjectMemory(Size, Align);
		FObjectInitializer Init(static_cast<UObject*>(Mem), Class, Outer, Name, Flags);
		FInitializerLink Link{&Init, GInnermostInitializer};
		GInnermostInitializer = &Link;
		Constructor(Init);
		GInnermostInitializer = Link.Enclosing;
		return static_cast<UObject*>(Mem);
	}
}

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
	UClass* Class = const_cast<UClass*>(Params.Class);
	if (Class == nullptr || Class->ClassConstructor == nullptr)
	{
		UE_LOG(LogUObject, Error, TEXT("Cannot construct an object of class %s"), Class ? *Class->GetName() : TEXT("None"));
		return nullptr;
	}
	const bool bIsDefault = (Params.SetFlags & RF_ClassDefaultObject) != 0;
	if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Interface) && !bIsDefault)
	{
		UE_LOG(LogUObject, Error, TEXT("Cannot create an object of the abstract class %s"), *Class->GetName());
		return nullptr;
	}
	UObject* Outer = Params.Outer ? Params.Outer : reinterpret_cast<UObject*>(GetTransientPackage());
	FName Name = Params.Name;
	if (Name == NAME_None)
	{
		Name = MakeUniqueObjectName(Outer, Class);
	}
	else if (UObject* Existing = FObjectArray::Get().FindByName(Outer, Name))
	{
		// The object already there makes way: it moves to a unique name and becomes garbage, and
		// the new one takes the name. Types, packages, defaults, default sub-objects (their owners
		// hold them directly) and rooted objects are never replaced.
		const bool bCanReplace = !Existing->IsRooted() && !Existing->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject | RF_DefaultSubObject)
			&& dynamic_cast<UField*>(Existing) == nullptr && dynamic_cast<UPackage*>(Existing) == nullptr;
		const FName MovedName = MakeUniqueObjectName(Outer, Existing->GetClass(), FName(*Name.GetPlainNameString()));
		if (bCanReplace && Existing->Rename(*MovedName.ToString(), nullptr, REN_DontCreateRedirectors))
		{
			UE_LOG(LogUObject, Log, TEXT("Replacing %s in %s; the old object is now %s"), *Name.ToString(), *Outer->GetName(), *MovedName.ToString());
			Existing->MarkAsGarbage();
		}
		else
		{
			UE_LOG(LogUObject, Warning, TEXT("An object named %s already exists in %s; the new one gets a unique name"), *Name.ToString(), *Outer->GetName());
			Name = MakeUniqueObjectName(Outer, Class, FName(*Name.GetPlainNameString()));
		}
	}
	UObject* Obj = ConstructWithInitializer(Class, Outer, Name, Params.SetFlags, static_cast<SIZE_T>(Class->GetPropertiesSize()),
		static_cast<SIZE_T>(Class->ClassAlignment), Class->ClassConstructor);
	if (Params.Template != nullptr && Params.Template->GetClass() == Class)
	{
		for (TFieldIterator<FProperty> It(Class); It; ++It)
		{
			if (!It->HasAnyPropertyFlags(CPF_Transient | CPF_DuplicateTransient))
			{
				It->CopyCompleteValue_InContainer(Obj, Params.Template);
			}
		}
	}
	if (Class->HasAnyClassFlags(CLASS_Config) || Class->GetConfigName() != NAME_None)
	{
		Obj->LoadConfig();
	}
	Obj->PostInitProperties();
	return Obj;
}

FCoreUObjectDelegates::FPreLoadMapDelegate FCoreUObjectDelegates::PreLoadMap;
FCoreUObjectDelegates::FPostLoadMapDelegate FCoreUObjectDelegates::PostLoadMapWithWorld;

UPackage* CreatePackage(const TCHAR* PackageName)
{
	const FName Name(PackageName);
	std::lock_guard<std::recursive_mutex> Lock(FObjectArray::Get().Mutex);
	if (UObject* Existing = FObjectArray::Get().FindByName(nullptr, Name))
	{
		if (UPackage* Package = dynamic_cast<UPackage*>(Existing))
		{
			return Package;
		}
	}
	// Packages are made before their own class may exist; their class is found from their type.
	UObject* Obj = ConstructWithInitializer(nullptr, nullptr, Name, RF_Public, sizeof(UPackage), alignof(UPackage), &InternalConstructor<UPackage>);
	return static_cast<UPackage*>(Obj);
}

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
	return dynamic_cast<UPackage*>(FObjectArray::Get().FindByName(InOuter, FName(PackageName, FNAME_Find)));
}

UPackage* GetTransientPackage()
{
	static UPackage* Transient = []
	{
		UPackage* Package = CreatePackage(TEXT("/Engine/Transient"));
		Package->SetFlags(RF_Transient);
		Package->AddToRoot();
		return Package;
	}();
	return Transient;
}

FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName)
{
	const FString Base = (BaseName != NAME_None) ? BaseName.GetPlainNameString() : (Class ? Class->GetName() : FString(TEXT("Object")));
	static std::atomic<int32> Counter{0};
	for (;;)
	{
		const int32 Number = Counter.fetch_add(1);
		const FName Candidate(*Base, Number + 1);
		if (FObjectArray::Get().FindByName(Outer, Candidate) == nullptr)
		{
			return Candidate;
		}
	}
}

namespace
{
	UObject* FindByPath(const FString& Path)
	{
		// "/Pkg/Name.Obj:Sub.Inner" or "Class'/Pkg/Name.Obj'"
		FString Clean = Path;
		const int32 Quote = Clean.Find(TEXT("'"));
		if (Quote != INDEX_NONE && Clean.EndsWith(TEXT("'")))
		{
			Clean = Clean.Mid(Quote + 1, Clean.Len() - Quote - 2);
		}
		TArray<FString> Parts;
		FString Current;
		for (int32 I = 0; I < Clean.Len(); ++I)
		{
			const TCHAR C = Clean[I];
			if (C == '.' || C == ':')
			{
				Parts.Add(Current);
				Current.Reset();
			}
			else
			{
				Current.AppendChar(C);
			}
		}
		Parts.Add(Current);
		UObject* Outer = nullptr;
		for (const FString& Part : Parts)
		{
			if (Part.IsEmpty())
			{
				return nullptr;
			}
			Outer = FObjectArray::Get().FindByName(Outer, FName(*Part, FNAME_Find));
			if (Outer == nullptr)
			{
				return nullptr;
			}
		}
		return Outer;
	}
}

UObject* StaticFindObjectFast(const UClass* Class, UObject* InOuter, FName InName, bool bExactClass)
{
	UObject* Found = FObjectArray::Get().FindByName(InOuter, InName);
	if (Found == nullptr || Found->IsGarbage())
	{
		return nullptr;
	}
	if (Class != nullptr && (bExactClass ? Found->GetClass() != Class : !Found->IsA(Class)))
	{
		return nullptr;
	}
	return Found;
}

UObject* StaticFindObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, bool bExactClass)
{
	if (Name == nullptr || *Name == 0)
	{
		return nullptr;
	}
	const FString Text(Name);
	UObject* Found = nullptr;
	if (InOuter != nullptr)
	{
		Found = (Text.Contains(TEXT(".")) || Text.Contains(TEXT(":"))) ? nullptr : FObjectArray::Get().FindByName(InOuter, FName(Name, FNAME_Find));
		if (Found == nullptr)
		{
			Found = FindByPath(InOuter->GetPathName() + TEXT(".") + Text);
		}
	}
	else if (Text.StartsWith(TEXT("/")) || Text.Contains(TEXT("'")))
	{
		Found = FindByPath(Text);
	}
	else
	{
		return StaticFindFirstObject(Class, Name);
	}
	if (Found == nullptr || Found->IsGarbage())
	{
		return nullptr;
	}
	if (Class != nullptr && (bExactClass ? Found->GetClass() != Class : !Found->IsA(Class)))
	{
		return nullptr;
	}
	return Found;
}

UObject* StaticFindFirstObject(const UClass* Class, const TCHAR* Name)
{
	if (Name == nullptr)
	{
		return nullptr;
	}
	if (Name[0] == '/')
	{
		return StaticFindObject(Class, nullptr, Name);
	}
	const FName Wanted(Name, FNAME_Find);
	if (Wanted == NAME_None)
	{
		return nullptr;
	}
	for (UObject* Obj : FObjectArray::Get().Snapshot())
	{
		if (Obj->GetFName() == Wanted && !Obj->IsGarbage() && (Class == nullptr || Obj->IsA(Class)))
		{
			return Obj;
		}
	}
	return nullptr;
}

UObject* StaticLoadObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	(void)Filename;
	if (UObject* Found = StaticFindObject(Class, InOuter, Name))
	{
		return Found;
	}
	FString Path = InOuter ? InOuter->GetPathName() + TEXT(".") + Name : FString(Name);
	UObject* Loaded = FSoftObjectPath::LoadWithLoader(FSoftObjectPath(Path), const_cast<UClass*>(Class));
	if (Loaded != nullptr && (Class == nullptr || Loaded->IsA(Class)))
	{
		return Loaded;
	}
	if (!(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
	{
		UE_LOG(LogUObject, Warning, TEXT("Failed to find object '%s'"), *Path);
	}
	return nullptr;
}

UClass* StaticLoadClass(const UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	UClass* Class = static_cast<UClass*>(StaticLoadObject(UClass::StaticClass(), InOuter, Name, Filename, LoadFlags));
	return (Class != nullptr && (BaseClass == nullptr || Class->IsChildOf(BaseClass))) ? Class : nullptr;
}

// Collection ----------------------------------------------------------------------------------

namespace
{
	int32 OuterDepth(const UObject* Obj)
	{
		int32 Depth = 0;
		for (const UObject* O = Obj->GetOuter(); O; O = O->GetOuter())
		{
			++Depth;
		}
		return Depth;
	}

	void DestroyObjects(std::vector<UObject*>& Doomed)
	{
		// Inner objects go before their outers (each object's depth worked out once); objects of one
		// depth go in the order of their memory, which the passes below walk.
		std::vector<std::pair<int32, UObject*>> ByDepth;
		ByDepth.reserve(Doomed.size());
		for (UObject* Obj : Doomed)
		{
			ByDepth.emplace_back(OuterDepth(Obj), Obj);
		}
		std::sort(ByDepth.begin(), ByDepth.end(), [](const auto& A, const auto& B) {
			return A.first != B.first ? A.first > B.first : std::less<const UObject*>()(A.second, B.second);
		});
		for (size_t Index = 0; Index < ByDepth.size(); ++Index)
		{
			Doomed[Index] = ByDepth[Index].second;
		}
		for (UObject* Obj : Doomed)
		{
			Obj->ConditionalBeginDestroy();
		}
		for (UObject* Obj : Doomed)
		{
			Obj->ConditionalFinishDestroy();
		}
		for (UObject* Obj : Doomed)
		{
			const UClass* Class = FUObjectArrayAccess::GetRawClass(Obj);
			const SIZE_T Align = Class ? static_cast<SIZE_T>(Class->ClassAlignment) : 16;
			Obj->~UObject();
			FreeObjectMemory(Obj, Align);
		}
	}
}

namespace
{
	// The objects one collection destroys, by address (never read through: a reference to one is
	// only compared).
	class FDoomedSet
	{
	public:
		explicit FDoomedSet(const std::vector<UObject*>& Doomed) : Sorted(Doomed.begin(), Doomed.end()) { std::sort(Sorted.begin(), Sorted.end()); }
		bool Has(const UObject* Obj) const
		{
			return Obj != nullptr && !Sorted.empty() && Obj >= Sorted.front() && Obj <= Sorted.back()
				&& std::binary_search(Sorted.begin(), Sorted.end(), Obj);
		}

	private:
		std::vector<const UObject*> Sorted;
	};

	// The reflected properties of each struct or class whose values can hold an object reference
	// (directly, in elements, pairs or fields), worked out once per type.
	class FReferringProperties
	{
	public:
		const std::vector<const FProperty*>& Of(const UStruct* Struct)
		{
			if (const auto Found = Known.find(Struct); Found != Known.end())
			{
				return Found->second;
			}
			InProgress.insert(Struct);
			std::vector<const FProperty*> List;
			for (TFieldIterator<FProperty> It(Struct); It; ++It)
			{
				if (Refers(*It))
				{
					List.push_back(*It);
				}
			}
			InProgress.erase(Struct);
			return Known.emplace(Struct, std::move(List)).first->second;
		}

		bool Refers(const FProperty* Property)
		{
			if (CastField<FObjectProperty>(Property) || CastField<FInterfaceProperty>(Property))
			{
				return true;
			}
			if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
			{
				return Refers(Array->Inner);
			}
			if (const FMapProperty* Map = CastField<FMapProperty>(Property))
			{
				return Refers(Map->KeyProp) || Refers(Map->ValueProp);
			}
			if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
			{
				// A struct that holds itself through an array is taken to refer, to be safe.
				const UScriptStruct* Type = Struct->GetStruct();
				return Type != nullptr && (InProgress.count(Type) != 0 || !Of(Type).empty());
			}
			return false;
		}

	private:
		std::unordered_map<const UStruct*, std::vector<const FProperty*>> Known;
		std::unordered_set<const UStruct*> InProgress;
	};

	FReferringProperties& ReferringProperties()
	{
		static FReferringProperties Instance;
		return Instance;
	}

	// Sets every reference to a doomed object in one value of Property to null. A map pair whose
	// key is a doomed object goes (a key is not changed in place); set elements are left as they are.
	void ClearValue(const FProperty* Property, void* Value, const FDoomedSet& Doomed)
	{
		if (CastField<FObjectProperty>(Property))
		{
			UObject*& Ref = *static_cast<UObject**>(Value);
			if (Doomed.Has(Ref))
			{
				Ref = nullptr;
			}
		}
		else if (const FInterfaceProperty* Interface = CastField<FInterfaceProperty>(Property))
		{
			if (Doomed.Has(Interface->GetObjectValue(Value)))
			{
				Interface->DestroyValue(Value);
				Interface->InitializeValue(Value);
			}
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			FScriptArrayHelper Helper(Array, Value);
			for (int32 Index = 0; Index < Helper.Num(); ++Index)
			{
				ClearValue(Array->Inner, Helper.GetRawPtr(Index), Doomed);
			}
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
		{
			for (const FProperty* Field : ReferringProperties().Of(Struct->GetStruct()))
			{
				for (int32 At = 0; At < Field->ArrayDim; ++At)
				{
					ClearValue(Field, Field->ContainerPtrToValuePtr<void>(Value, At), Doomed);
				}
			}
		}
		else if (const FMapProperty* Map = CastField<FMapProperty>(Property))
		{
			FScriptMapHelper Helper(Map, Value);
			const bool bObjectKeys = CastField<FObjectProperty>(Map->KeyProp) != nullptr;
			const bool bValuesRefer = ReferringProperties().Refers(Map->ValueProp);
			std::vector<UObject*> Gone;
			Helper.ForEach([&](void* Key, void* MapValue) {
				if (bObjectKeys && Doomed.Has(*static_cast<UObject**>(Key)))
				{
					Gone.push_back(*static_cast<UObject**>(Key));
				}
				else if (bValuesRefer)
				{
					ClearValue(Map->ValueProp, MapValue, Doomed);
				}
			});
			for (UObject* Key : Gone)
			{
				Helper.RemovePair(&Key);
			}
		}
	}

	// What the collection does for reflected references: an object that outlives it never holds one
	// to an object it destroyed (its property reads null, as a weak pointer would).
	void ClearReferencesTo(const std::vector<UObject*>& Order, const std::vector<UObject*>& All, const std::vector<uint8>& DoomedSlots)
	{
		const FDoomedSet Doomed(Order);
		FReferringProperties& Referring = ReferringProperties();
		for (UObject* Obj : All)
		{
			const UClass* Class = FUObjectArrayAccess::GetRawClass(Obj);
			if (DoomedSlots[FUObjectArrayAccess::GetIndex(Obj)] != 0 || Class == nullptr)
			{
				continue;
			}
			for (const FProperty* Property : Referring.Of(Class))
			{
				for (int32 At = 0; At < Property->ArrayDim; ++At)
				{
					ClearValue(Property, Property->ContainerPtrToValuePtr<void>(Obj, At), Doomed);
				}
			}
		}
	}
}

namespace
{
	// The objects the running collection destroys, by slot; read on the collecting thread only.
	const std::vector<uint8>* GCollectionDoomed = nullptr;
}

bool UObject::IsUnreachable() const
{
	const int32 Index = FUObjectArrayAccess::GetIndex(this);
	return GCollectionDoomed != nullptr && Index >= 0 && Index < static_cast<int32>(GCollectionDoomed->size()) && (*GCollectionDoomed)[Index] != 0;
}

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
	(void)bPerformFullPurge;
	// Held objects that nothing holds any more die in this collection.
	if (!GIsCollecting.load())
	{
		UE::CoreUObject::Private::LetGoUnheldObjects();
	}
	bool bExpected = false;
	if (!GIsCollecting.compare_exchange_strong(bExpected, true))
	{
		return;
	}
	FObjectArray& Array = FObjectArray::Get();
	std::lock_guard<std::recursive_mutex> Lock(Array.Mutex);
	// Nothing is marked: nothing can die (objects die only as garbage or with an outer that is).
	if (Array.NumGarbage() == 0)
	{
		GIsCollecting = false;
		return;
	}
	// Marks and inner lists are kept by slot: a collection touches every object a few times, in
	// slot order, and looks nothing up by address.
	std::vector<UObject*> All = Array.Snapshot();
	const int32 NumSlots = Array.NumSlotsLocked();
	std::vector<uint8> Doomed(static_cast<size_t>(NumSlots), 0);
	std::vector<int32> Pending;
	for (UObject* Obj : All)
	{
		const int32 Index = FUObjectArrayAccess::GetIndex(Obj);
		if (Array.IsGarbageLocked(Index) && !Array.IsRootedLocked(Index) && !Obj->HasAnyFlags(KeepFlags))
		{
			Doomed[Index] = 1;
			Pending.push_back(Index);
		}
	}
	// Objects die with their outer, unless they are rooted: those move to the transient package.
	// Each doomed object's inners are visited once, from a table of every slot's inners.
	if (!Pending.empty())
	{
		std::vector<UObject*> BySlot(static_cast<size_t>(NumSlots), nullptr);
		std::vector<int32> FirstInner(static_cast<size_t>(NumSlots) + 1, 0);
		const auto OuterSlot = [NumSlots](const UObject* Obj) {
			const UObject* Outer = Obj->GetOuter();
			const int32 Index = Outer ? FUObjectArrayAccess::GetIndex(Outer) : -1;
			return Index < NumSlots ? Index : -1;
		};
		for (UObject* Obj : All)
		{
			BySlot[FUObjectArrayAccess::GetIndex(Obj)] = Obj;
			if (const int32 Outer = OuterSlot(Obj); Outer >= 0)
			{
				++FirstInner[Outer + 1];
			}
		}
		for (int32 Index = 0; Index < NumSlots; ++Index)
		{
			FirstInner[Index + 1] += FirstInner[Index];
		}
		std::vector<int32> Inners(static_cast<size_t>(FirstInner[NumSlots]));
		std::vector<int32> Fill(FirstInner.begin(), FirstInner.end() - 1);
		for (UObject* Obj : All)
		{
			if (const int32 Outer = OuterSlot(Obj); Outer >= 0)
			{
				Inners[Fill[Outer]++] = FUObjectArrayAccess::GetIndex(Obj);
			}
		}
		while (!Pending.empty())
		{
			const int32 OuterIndex = Pending.back();
			Pending.pop_back();
			for (int32 At = FirstInner[OuterIndex]; At < FirstInner[OuterIndex + 1]; ++At)
			{
				const int32 Index = Inners[At];
				UObject* Obj = BySlot[Index];
				if (Doomed[Index] != 0 || Obj->GetOuter() != BySlot[OuterIndex])
				{
					continue;
				}
				if (Array.IsRootedLocked(Index))
				{
					Obj->Rename(nullptr, GetTransientPackage());
					continue;
				}
				Doomed[Index] = 1;
				Pending.push_back(Index);
			}
		}
	}
	std::vector<UObject*> Order;
	for (UObject* Obj : All)
	{
		if (Doomed[FUObjectArrayAccess::GetIndex(Obj)] != 0)
		{
			Order.push_back(Obj);
		}
	}
	ClearReferencesTo(Order, All, Doomed);
	GCollectionDoomed = &Doomed;
	DestroyObjects(Order);
	GCollectionDoomed = nullptr;
	GIsCollecting = false;
	// What lost its last hold as this collection destroyed its holders is let go now (it dies in the
	// next one, what it charged given back at once).
	UE::CoreUObject::Private::LetGoUnheldObjects();
}

bool IsGarbageCollecting()
{
	return GIsCollecting.load();
}

int32 GetNumObjects()
{
	return FObjectArray::Get().Num();
}

void ShutdownObjectSystem()
{
	FObjectArray& Array = FObjectArray::Get();
	std::lock_guard<std::recursive_mutex> Lock(Array.Mutex);
	std::vector<UObject*> All = Array.Snapshot();
	std::vector<UObject*> Order;
	for (UObject* Obj : All)
	{
		// Type objects stay: they are owned by the libraries that defined them.
		if (dynamic_cast<UField*>(Obj) == nullptr && dynamic_cast<UPackage*>(Obj) == nullptr)
		{
			Order.push_back(Obj);
		}
	}
	DestroyObjects(Order);
}

namespace UE::CoreUObject::Private
{
	TArray<FWeakObjectPtr> SnapshotObjects(const UClass* Class, bool bIncludeDerived, EObjectFlags ExcludeFlags)
	{
		TArray<FWeakObjectPtr> Result;
		for (UObject* Obj : FObjectArray::Get().Snapshot())
		{
			if (Obj->HasAnyFlags(ExcludeFlags) || Obj->IsGarbage())
			{
				continue;
			}
			if (Class != nullptr && (bIncludeDerived ? !Obj->IsA(Class) : Obj->GetClass() != Class))
			{
				continue;
			}
			Result.Add(FWeakObjectPtr(Obj));
		}
		return Result;
	}
}
