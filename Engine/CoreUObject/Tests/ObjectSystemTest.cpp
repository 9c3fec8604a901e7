// The object system through generated reflection: classes, casts, enums, calls by name, dynamic
// delegates, remote-call declarations, weak pointers and collection.
#include "ReflectionTestLater.h"
#include "ReflectionTestTypes.h"

#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceMemory.h"
#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/ObjectHold.h"
#include "UObject/CoreStructs.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"
#include "ScopedTestConditions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
	// Records the text of each message in Lines and ignores verbosity and category.
	class FNullDevice : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override { Lines.Add(Message); }
		TArray<FString> Lines;
	};
}

TEST(ObjectSystem, ClassesCastsAndInterfaces)
{
	UClass* Derived = UTestDerived::StaticClass();
	ASSERT_NE(Derived, nullptr);
	// The reflected name leaves out the U prefix, and the path puts the class under its module's
	// /Script package.
	EXPECT_EQ(Derived->GetName(), TEXT("TestDerived"));
	EXPECT_EQ(Derived->GetPathName(), TEXT("/Script/CoreUObjectTests.TestDerived"));
	EXPECT_EQ(Derived->GetSuperClass(), UTestBase::StaticClass());
	EXPECT_TRUE(Derived->IsChildOf(UObject::StaticClass()));
	EXPECT_EQ(Derived->GetClass(), UClass::StaticClass());
	// An interface has two C++ types: the UTestGreeter class is what reflection is asked about,
	// while ITestGreeter carries the functions.
	EXPECT_TRUE(Derived->ImplementsInterface(UTestGreeter::StaticClass()));
	EXPECT_FALSE(UTestBase::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
	EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.TestBase")), UTestBase::StaticClass());

	UTestDerived* Obj = NewObject<UTestDerived>();
	UObject* AsObject = Obj;
	EXPECT_EQ(Cast<UTestBase>(AsObject), Obj);
	EXPECT_EQ(Cast<UTestDerived>(AsObject), Obj);
	UTestBase* Base = NewObject<UTestBase>();
	// The static_cast hides the static type, so Cast has to decide from the object's real class.
	EXPECT_EQ(Cast<UTestDerived>(static_cast<UObject*>(Base)), nullptr);
	ITestGreeter* Greeter = Cast<ITestGreeter>(AsObject);
	ASSERT_NE(Greeter, nullptr);
	EXPECT_EQ(Greeter->GreetCount(), 1);
	// The static Execute_ form takes the object itself, so the caller needs no interface pointer.
	EXPECT_EQ(ITestGreeter::Execute_Greet(Obj, TEXT("Ada")), TEXT("Hello Ada"));
	EXPECT_EQ(Cast<ITestGreeter>(static_cast<UObject*>(Base)), nullptr);
	EXPECT_TRUE(Obj->Implements<UTestGreeter>());

	// Names are unique within their outer, and sub-objects find their outer. A new object under a
	// name in use takes the name: the old one moves to a unique name and becomes garbage.
	UTestBase* Child = NewObject<UTestBase>(Obj, TEXT("Child"));
	EXPECT_EQ(Child->GetOuter(), Obj);
	EXPECT_EQ(Child->GetTypedOuter<UTestDerived>(), Obj);
	UTestBase* Twin = NewObject<UTestBase>(Obj, TEXT("Child"));
	ASSERT_NE(Twin, Child);
	EXPECT_EQ(Twin->GetFName(), FName(TEXT("Child")));
	EXPECT_NE(Child->GetFName(), Twin->GetFName());
	// Only the name of the replaced object changes; it keeps its outer.
	EXPECT_EQ(Child->GetOuter(), Obj);
	EXPECT_TRUE(Child->IsGarbage());
	EXPECT_FALSE(Twin->IsGarbage());
	EXPECT_EQ(FindObject<UTestBase>(Obj, TEXT("Child")), Twin);
	// Searches under the name Child was moved to, so a miss can't be explained by the rename.
	EXPECT_EQ(StaticFindObjectFast(nullptr, Obj, Child->GetFName()), nullptr) << "garbage is not found";
}

TEST(ObjectSystem, ReplacingByNameSparesObjectsOthersHoldDirectly)
{
	// Rooted objects and default sub-objects are not pushed aside: the newcomer gets a unique name.
	UTestDerived* Outer = NewObject<UTestDerived>();
	UTestBase* Rooted = NewObject<UTestBase>(Outer, TEXT("Kept"));
	// Must come before the next NewObject, since being rooted is what keeps this object's name
	// from being taken.
	Rooted->AddToRoot();
	UTestBase* Newcomer = NewObject<UTestBase>(Outer, TEXT("Kept"));
	EXPECT_NE(Newcomer->GetFName(), Rooted->GetFName());
	EXPECT_EQ(Rooted->GetFName(), FName(TEXT("Kept")));
	EXPECT_FALSE(Rooted->IsGarbage());
	Rooted->RemoveFromRoot();

	// The two flags mean required and not transient. The object becomes a default sub-object of
	// Outer, which protects its name without rooting it.
	UObject* Sub = Outer->CreateDefaultSubobject(TEXT("Sub"), UTestBase::StaticClass(), UTestBase::StaticClass(), true, false);
	ASSERT_NE(Sub, nullptr);
	UTestBase* SubNewcomer = NewObject<UTestBase>(Outer, TEXT("Sub"));
	EXPECT_NE(SubNewcomer->GetFName(), FName(TEXT("Sub")));
	// The lookup still reaches the original, so the newcomer neither took the name nor hid its
	// holder.
	EXPECT_EQ(FindObject<UTestBase>(Outer, TEXT("Sub")), Sub);
	EXPECT_FALSE(Sub->IsGarbage());

	// A replaced object and its own sub-objects go at the next collection; the newcomer stays.
	UTestBase* Old = NewObject<UTestBase>(Outer, TEXT("Swapped"));
	TWeakObjectPtr<UTestBase> WeakOld(Old);
	// Inner's outer is Old rather than Outer, so it shares the fate of the replaced object.
	TWeakObjectPtr<UTestBase> WeakInner(NewObject<UTestBase>(Old, TEXT("Inner")));
	UTestBase* New = NewObject<UTestBase>(Outer, TEXT("Swapped"));
	// Nothing roots or references New through reflection, yet it survives: a collection takes what
	// is marked and does not destroy an object just for being unreferenced.
	CollectGarbage();
	EXPECT_FALSE(WeakOld.IsValid());
	EXPECT_FALSE(WeakInner.IsValid());
	EXPECT_EQ(FindObject<UTestBase>(Outer, TEXT("Swapped")), New);
}

TEST(ObjectSystem, EnumsHaveNamesValuesAndDisplayNames)
{
	UEnum* Enum = StaticEnum<ETestColor>();
	ASSERT_NE(Enum, nullptr);
	EXPECT_EQ(Enum->GetName(), TEXT("ETestColor"));
	// Red is 0, Green 1 and Blue 7; the fourth entry is the generated maximum.
	ASSERT_EQ(Enum->NumEnums(), 4); // with the added ETestColor_MAX
	EXPECT_EQ(Enum->GetNameByIndex(3).ToString(), TEXT("ETestColor::ETestColor_MAX"));
	// The maximum is one past the highest value, 7 + 1 = 8, and not the number of entries.
	EXPECT_EQ(Enum->GetValueByIndex(3), 8);
	EXPECT_EQ(Enum->GetNameStringByValue(7), TEXT("Blue"));
	// Lookup accepts the short name as well as the qualified ETestColor:: form tried next.
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Blue")), 7);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("ETestColor::Green")), 1);
	// INDEX_NONE is -1, so an enum with a real entry of -1 could not tell it from a failed lookup.
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Purple")), INDEX_NONE);
	// Green has display text of its own, while the text for Red is the same as its name.
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(1).ToString(), TEXT("Verdant"));
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(0).ToString(), TEXT("Red"));
	EXPECT_EQ(UEnum::GetValueAsString(ETestColor::Blue), TEXT("ETestColor::Blue"));
}

TEST(ObjectSystem, PropertiesDescribeMembers)
{
	UClass* Class = UTestDerived::StaticClass();
	// Health is a member of UTestBase, so finding it through the derived class shows that the
	// search includes inherited properties.
	FIntProperty* Health = FindFProperty<FIntProperty>(Class, TEXT("Health"));
	ASSERT_NE(Health, nullptr);
	EXPECT_TRUE(Health->HasAnyPropertyFlags(CPF_Net));
	EXPECT_TRUE(Health->HasAnyPropertyFlags(CPF_Edit));
	// CastField returns null when the property is of another kind, so these lines check the kind
	// as well as the presence.
	EXPECT_NE(CastField<FObjectProperty>(Class->FindPropertyByName(TEXT("Partner"))), nullptr);
	EXPECT_NE(CastField<FMulticastDelegateProperty>(Class->FindPropertyByName(TEXT("OnHealthChanged"))), nullptr);
	FArrayProperty* Lucky = FindFProperty<FArrayProperty>(Class, TEXT("Lucky"));
	ASSERT_NE(Lucky, nullptr);
	EXPECT_EQ(Lucky->GetCPPType(), TEXT("TArray<int32>"));

	UTestDerived* Obj = NewObject<UTestDerived>();
	Obj->Health = 5;
	// The property finds the value inside the object it is given, so reads and writes through it
	// and through the member must agree.
	EXPECT_EQ(Health->GetPropertyValue_InContainer(Obj), 5);
	Health->SetPropertyValue_InContainer(Obj, 9);
	EXPECT_EQ(Obj->Health, 9);

	// A bit-field flag is read and written through its accessors.
	FBoolProperty* Flag = FindFProperty<FBoolProperty>(Class, TEXT("bFlag"));
	ASSERT_NE(Flag, nullptr);
	// Cleared first, so that the 1 read below can only come from the property's write.
	Obj->bFlag = 0;
	Flag->SetPropertyValue_InContainer(Obj, true);
	EXPECT_EQ(Obj->bFlag, 1);
	EXPECT_TRUE(Flag->GetPropertyValue_InContainer(Obj));
}

TEST(ObjectSystem, StructsRoundTripThroughText)
{
	UScriptStruct* Struct = FTestRecord::StaticStruct();
	ASSERT_NE(Struct, nullptr);
	EXPECT_EQ(Struct->GetName(), TEXT("TestRecord"));

	FTestRecord Record;
	// The quotes and the comma are also syntax in the exported text, so the round trip fails
	// unless the string is quoted and escaped.
	Record.Name = TEXT("Hall \"A\", west");
	Record.Items.Add(FTestInner{3, TEXT("chairs")});
	// A negative number and an empty string must survive as an element of their own, not vanish
	// from the array.
	Record.Items.Add(FTestInner{-1, TEXT("")});
	Record.Scores.Add(TEXT("ada"), 10);
	Record.Scores.Add(TEXT("bob"), 7);
	Record.Tags.Add(TEXT("Blue"));
	Record.Color = ETestColor::Blue;
	Record.Where = FVector(1.5, -2, 3);
	Record.Id = FGuid(1, 2, 3, 4);
	Record.bEnabled = true;
	// 0.1 has no exact binary form. The exact comparison below passes only if the text carries
	// enough digits to restore the same double.
	Record.Ratio = 0.1;

	FString Text;
	Struct->ExportText(Text, &Record, nullptr, nullptr, PPF_None, nullptr);
	FTestRecord Back;
	// ImportText returns the position after the text it consumed, or null when parsing fails.
	ASSERT_NE(Struct->ImportText(*Text, &Back, nullptr, PPF_None), nullptr) << TCHAR_TO_UTF8(*Text);
	EXPECT_EQ(Back.Name, Record.Name);
	EXPECT_EQ(Back.Items, Record.Items);
	EXPECT_EQ(Back.Scores.FindRef(TEXT("bob")), 7);
	EXPECT_TRUE(Back.Tags.Contains(TEXT("Blue")));
	EXPECT_EQ(Back.Color, ETestColor::Blue);
	EXPECT_EQ(Back.Where, Record.Where);
	EXPECT_EQ(Back.Id, Record.Id);
	EXPECT_TRUE(Back.bEnabled);
	EXPECT_EQ(Back.Ratio, 0.1);
	EXPECT_TRUE(Struct->CompareScriptStruct(&Record, &Record));

	FTestRecord Bad;
	// Malformed syntax and a well-formed but unknown enum name must both fail as a whole, reported
	// by a null result.
	EXPECT_EQ(Struct->ImportText(TEXT("(Name=\"unterminated"), &Bad, nullptr, PPF_None), nullptr);
	EXPECT_EQ(Struct->ImportText(TEXT("(Color=Purple)"), &Bad, nullptr, PPF_None), nullptr);
}

TEST(ObjectSystem, TextFromAPeerAddsNoNamesAndFindsObjectsByTheirFullPathOnly)
{
	UScriptStruct* Struct = FTestRecord::StaticStruct();
	// This name must not be turned into an FName anywhere else in the program, or the lookup below
	// would find it whatever the import did.
	const TCHAR* Fresh = TEXT("PeerTextNeverNamedTag");
	// Created before the import so that Blue is already a known name, which a peer's text may use.
	const FName Known(TEXT("Blue"));
	FTestRecord Record;
	// The unknown tag does not fail the import; the known one beside it is still read.
	ASSERT_NE(Struct->ImportText(*FString::Printf(TEXT("(Tags=(Blue,%s))"), Fresh), &Record, nullptr, PPF_PeerText), nullptr);
	// FNAME_Find looks a name up without adding it, so the check can't create what it tests for.
	EXPECT_EQ(FName(Fresh, FNAME_Find), NAME_None);
	EXPECT_TRUE(Record.Tags.Contains(Known));

	UTestLater* Target = NewObject<UTestLater>(GetTransientPackage(), TEXT("PeerTextTarget"));
	UTestHolder* Holder = NewObject<UTestHolder>();
	const FMapProperty* ByName = FindFProperty<FMapProperty>(UTestHolder::StaticClass(), TEXT("ByName"));
	ASSERT_NE(ByName, nullptr);
	struct FCase
	{
		const char* What;
		FString Path;
		int32 Flags;
		UObject* Found;
	};
	// The same object is sought in three ways. Its full path works from a peer, its short name
	// does not, and the short name works again without the peer flag, so the flag is what makes
	// the difference.
	const FCase Cases[] = {
		{"a peer's full path", Target->GetPathName(), PPF_PeerText, Target},
		{"a peer's short name", Target->GetName(), PPF_PeerText, nullptr},
		{"this program's own short name", Target->GetName(), PPF_None, Target},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Without this the Target stored by the first case could still be under "key" when the
		// second expects null.
		Holder->ByName.Reset();
		const FString Text = FString::Printf(TEXT("((\"key\",\"%s\"))"), *Case.Path);
		// Imports straight into the map member, whose text form is a list of (key,value) pairs. An
		// object that can't be resolved fails the import, so End is null exactly when no object is
		// expected.
		const TCHAR* End = ByName->ImportText_Direct(*Text, ByName->ContainerPtrToValuePtr<void>(Holder), Holder, Case.Flags, nullptr);
		EXPECT_EQ(End != nullptr, Case.Found != nullptr);
		EXPECT_EQ(Holder->ByName.FindRef(TEXT("key")), Case.Found);
	}
}

TEST(ObjectSystem, StructTextKeepsThePointUnderADecimalCommaLocale)
{
	const VornicTest::ScopedLocale German;
	// The locale may not be installed on the machine; skipping keeps that from counting as a
	// failure.
	if (!German.IsSet())
	{
		GTEST_SKIP() << "no locale with a decimal comma installed";
	}
	UScriptStruct* Struct = FTestRecord::StaticStruct();
	FTestRecord Record;
	Record.Where = FVector(1.5, -2.25, 3);
	Record.Ratio = 0.1;
	FString Text;
	Struct->ExportText(Text, &Record, nullptr, nullptr, PPF_None, nullptr);
	// Under such a locale, C number formatting would write 0,1, and the comma would then read as
	// the separator between members.
	EXPECT_TRUE(Text.Contains(TEXT("Ratio=0.1"))) << TCHAR_TO_UTF8(*Text);
	FTestRecord Back;
	ASSERT_NE(Struct->ImportText(*Text, &Back, nullptr, PPF_None), nullptr) << TCHAR_TO_UTF8(*Text);
	EXPECT_EQ(Back.Where, Record.Where);
	EXPECT_EQ(Back.Ratio, 0.1);
	// Reading is also tested on fixed text, because an export and an import that both used the
	// comma could still agree with each other.
	ASSERT_NE(Struct->ImportText(TEXT("(Ratio=2.5)"), &Back, nullptr, PPF_None), nullptr);
	EXPECT_EQ(Back.Ratio, 2.5);
}

TEST(ObjectSystem, TransformsCompareByTheirParts)
{
	// A transform has no reflected members: the comparison must still see every part.
	UScriptStruct* Struct = TBaseStructure<FTransform>::Get();
	const FTransform A(FQuat::Identity, FVector(1, 2, 3));
	FTransform B = A;
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &B, 0));
	for (int32 Part = 0; Part < 3; ++Part)
	{
		// Starting from A each time leaves exactly one part different, so a comparison that
		// ignores that part is caught.
		B = A;
		if (Part == 0)
		{
			B.SetTranslation(FVector(1, 2, 3.5));
		}
		else if (Part == 1)
		{
			// A half turn about Z, clearly different from the identity rotation.
			B.SetRotation(FQuat(0, 0, 1, 0));
		}
		else
		{
			B.SetScale3D(FVector(1, 1, 2));
		}
		EXPECT_FALSE(Struct->CompareScriptStruct(&A, &B, 0)) << Part;
	}
}

TEST(ObjectSystem, ExecFunctionsAreCalledByNameWithTextArguments)
{
	UTestBase* Obj = NewObject<UTestBase>();
	FNullDevice Ar;
	// The quotes keep the three words together as one argument; the words after the function name
	// are matched to its parameters in order.
	EXPECT_TRUE(Obj->CallFunctionByNameWithArguments(TEXT("SetHealth 42 \"low on health\""), Ar, nullptr));
	EXPECT_EQ(Obj->Health, 42);
	EXPECT_EQ(Obj->LastReason, TEXT("low on health"));
	// A missing argument takes the declared default.
	EXPECT_TRUE(Obj->CallFunctionByNameWithArguments(TEXT("sethealth 7"), Ar, nullptr));
	// The call was spelled in lower case, so function names match without regard to case.
	EXPECT_EQ(Obj->Health, 7);
	EXPECT_EQ(Obj->LastReason, TEXT("unknown"));
	// Bad values, unknown and non-Exec functions are refused.
	EXPECT_FALSE(Obj->CallFunctionByNameWithArguments(TEXT("SetHealth lots"), Ar, nullptr));
	// The value is still 7: an argument that can't be parsed stops the call before the function
	// runs.
	EXPECT_EQ(Obj->Health, 7);
	EXPECT_FALSE(Obj->CallFunctionByNameWithArguments(TEXT("Explode now"), Ar, nullptr));
	EXPECT_FALSE(Obj->CallFunctionByNameWithArguments(TEXT("RecordChange 1 x"), Ar, nullptr));
	// The last argument permits functions not declared Exec, so the call refused just above now
	// goes through.
	EXPECT_TRUE(Obj->CallFunctionByNameWithArguments(TEXT("RecordChange 1 x"), Ar, nullptr, true));
	// RecordChange joins its two arguments with a colon, which lets one string show that both
	// arrived.
	EXPECT_EQ(Obj->LastReason, TEXT("1:x"));
}

TEST(ObjectSystem, DynamicDelegatesBindByFunctionName)
{
	UTestBase* Source = NewObject<UTestBase>();
	UTestBase* Listener = NewObject<UTestBase>();
	// The macro takes the function's name from the member pointer expression, and the binding is
	// stored by object and name.
	Source->OnHealthChanged.AddDynamic(Listener, &UTestBase::RecordChange);
	// The same object and function are already bound, so this adds nothing and the count stays 1.
	Source->OnHealthChanged.AddUniqueDynamic(Listener, &UTestBase::RecordChange);
	EXPECT_EQ(Source->OnHealthChanged.Num(), 1);
	EXPECT_TRUE(Source->OnHealthChanged.IsAlreadyBound(Listener, &UTestBase::RecordChange));

	// SetHealth broadcasts OnHealthChanged with the new value and reason, which reach the
	// listener's RecordChange.
	Source->SetHealth(50, TEXT("potion"));
	EXPECT_EQ(Listener->Changes, 1);
	EXPECT_EQ(Listener->LastReason, TEXT("50:potion"));

	Source->OnHealthChanged.RemoveDynamic(Listener, &UTestBase::RecordChange);
	Source->SetHealth(60, TEXT("again"));
	// Still 1 from the first broadcast, so the removed binding was not called.
	EXPECT_EQ(Listener->Changes, 1);

	// A binding whose object is gone is skipped.
	Source->OnHealthChanged.AddDynamic(Listener, &UTestBase::RecordChange);
	// The mark is enough: no collection runs before the next broadcast, and the listener is
	// skipped all the same.
	Listener->MarkAsGarbage();
	Source->SetHealth(70, TEXT("late"));
	EXPECT_EQ(Listener->Changes, 1);

	// A single-binding delegate, which unlike the multicast one can return a value.
	FTestDoubler Doubler;
	UTestBase* Math = NewObject<UTestBase>();
	Doubler.BindDynamic(Math, &UTestBase::Double);
	EXPECT_TRUE(Doubler.IsBound());
	EXPECT_EQ(Doubler.Execute(21), 42);
}

TEST(ObjectSystem, NativeDelegatesCallReflectedFunctionsByName)
{
	UTestBase* Obj = NewObject<UTestBase>();
	TDelegate<void(int32, const FString&)> Delegate;
	// The function is looked up by name, so its parameters must match the delegate's signature:
	// here an int32 and a string.
	Delegate.BindUFunction(Obj, TEXT("RecordChange"));
	EXPECT_TRUE(Delegate.IsBound());
	Delegate.Execute(3, TEXT("ufunction"));
	EXPECT_EQ(Obj->LastReason, TEXT("3:ufunction"));
}

TEST(ObjectSystem, RemoteCallsRunLocallyWithoutANetwork)
{
	UTestBase* Obj = NewObject<UTestBase>();
	Obj->Health = 10;
	// With no network, the call runs the function on the spot: 10 + 5 = 15.
	Obj->Server_Heal(5);
	EXPECT_EQ(Obj->Health, 15);
	UFunction* Func = Obj->FindFunction(TEXT("Server_Heal"));
	ASSERT_NE(Func, nullptr);
	EXPECT_TRUE(Func->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate));
	// Server_Heal takes one int32, so the address of Amount serves as its whole parameter block.
	int32 Amount = -3;
	// Validation is called by itself here and turns down the negative amount.
	EXPECT_FALSE(Func->Validate(Obj, &Amount));
}

TEST(ObjectSystem, ACollectionSetsReflectedReferencesToWhatItDestroysToNull)
{
	// Clears out garbage left by earlier tests, so the later collection deals with this test's
	// objects.
	CollectGarbage();
	UTestHolder* Holder = NewObject<UTestHolder>();
	UTestBase* Doomed = NewObject<UTestBase>();
	UTestBase* Kept = NewObject<UTestBase>();
	Holder->AddToRoot();
	Kept->AddToRoot();
	Holder->One = Doomed;
	// Doomed appears twice around Kept, so clearing must reach repeated references and leave the
	// neighbour alone.
	Holder->Many = {Doomed, Kept, Doomed};
	Holder->ByObject.Add(Doomed, 1);
	Holder->ByObject.Add(Kept, 2);
	Holder->ByName.Add(TEXT("doomed"), Doomed);
	Holder->ByName.Add(TEXT("kept"), Kept);
	// The reference sits inside a nested struct, and the next line puts such structs in an array,
	// so the walk must go deeper than direct members.
	Holder->Inside.Held = Doomed;
	Holder->Insides = {FTestHolding{Doomed}, FTestHolding{Kept}};
	// Unlisted is outside the reflected references, so the collector does not touch it.
	Holder->Unlisted = Doomed;

	Doomed->MarkAsGarbage();
	CollectGarbage();
	EXPECT_EQ(Holder->One, nullptr);
	// Elements are set to null and not removed, so the remaining indices keep their meaning.
	ASSERT_EQ(Holder->Many.Num(), 3);
	EXPECT_EQ(Holder->Many[0], nullptr);
	EXPECT_EQ(Holder->Many[1], Kept);
	EXPECT_EQ(Holder->Many[2], nullptr);
	// Here Doomed was a key. The entry is dropped instead of being kept under a null key, which
	// leaves Kept with its value 2.
	EXPECT_EQ(Holder->ByObject.Num(), 1);
	EXPECT_EQ(Holder->ByObject.FindRef(Kept), 2);
	EXPECT_EQ(Holder->ByName.FindRef(TEXT("doomed")), nullptr);
	// A value, unlike a key, is cleared in place. FindRef also gives null for a missing key, so
	// this check proves that the entry is still there.
	EXPECT_TRUE(Holder->ByName.Contains(TEXT("doomed")));
	EXPECT_EQ(Holder->ByName.FindRef(TEXT("kept")), Kept);
	EXPECT_EQ(Holder->Inside.Held, nullptr);
	EXPECT_EQ(Holder->Insides[0].Held, nullptr);
	EXPECT_EQ(Holder->Insides[1].Held, Kept);
	// Only the address is compared: the object is destroyed, so the pointer must not be
	// dereferenced.
	EXPECT_EQ(Holder->Unlisted, static_cast<UObject*>(Doomed)) << "a plain pointer is the owner's to clear";

	// Roots are dropped before marking so that the final collection can take both objects.
	Holder->RemoveFromRoot();
	Kept->RemoveFromRoot();
	Holder->MarkAsGarbage();
	Kept->MarkAsGarbage();
	CollectGarbage();
}

namespace
{
	// Lives on a thread from the thread's first statement, so that its destructor runs after the
	// thread's later thread-locals (the object system's among them) are destroyed, as a world kept in
	// a static is torn down after the main thread's thread-locals at exit. It makes an object then.
	// The small blocks those thread-locals freed wait in this thread's block cache, which outlives
	// this object (its first free below sets that up); they are taken back first and must stay
	// untouched while the object is made. Under a sanitizer the cache is off and it sees the write.
	struct FObjectMadeAtThreadEnd
	{
		static constexpr size_t Granule = 16;
		// One class for each multiple of Granule up to SmallBlockBytes: class 0 asks for 16 bytes,
		// class 1 for 32, and so on.
		static constexpr size_t Classes = UE::Core::Private::SmallBlockBytes / Granule;
		// How many blocks to take per size, so that several freed blocks waiting in the same class
		// are covered.
		static constexpr int32 PerClass = 8;

		// Thread-locals are destroyed in the reverse order of their completed construction.
		// Whatever finishes constructing while this constructor runs therefore outlives the
		// object, and freeing the array's buffer at the closing brace makes the block cache one of
		// those.
		FObjectMadeAtThreadEnd()
		{
			TArray<int32> First;
			First.Add(1);
		}
		~FObjectMadeAtThreadEnd()
		{
			// A plain array on the stack, because a container would allocate blocks itself and
			// disturb the cache under test.
			void* Taken[Classes][PerClass];
			for (size_t Class = 0; Class < Classes; ++Class)
			{
				for (void*& Block : Taken[Class])
				{
					Block = UE::Core::Private::ContainerMalloc((Class + 1) * Granule, alignof(void*));
					// Zeroed so that a later write of any non-zero byte through an old pointer
					// shows up.
					std::memset(Block, 0, (Class + 1) * Granule);
				}
			}
			// Must run while all the blocks are still held; once they were freed, the object
			// system could rightly be given them again.
			UTestDerived* Made = NewObject<UTestDerived>(nullptr, TEXT("MadeAtThreadEnd"));
			// Name and class are checked here on the dying thread, so the test needs just the
			// flag.
			bMade = Made && Made->GetName() == TEXT("MadeAtThreadEnd") && Made->GetClass() == UTestDerived::StaticClass();
			Result = Made;
			bUntouched = true;
			for (size_t Class = 0; Class < Classes; ++Class)
			{
				for (void* Block : Taken[Class])
				{
					const uint8* Bytes = static_cast<const uint8*>(Block);
					for (size_t At = 0; At < (Class + 1) * Granule; ++At)
					{
						// Once a changed byte is seen the flag stays false, while the loop goes on
						// and frees the remaining blocks.
						bUntouched = bUntouched && Bytes[At] == 0;
					}
					// The size and alignment repeat those of the allocation, because the free
					// takes them from the caller.
					UE::Core::Private::ContainerFree(Block, (Class + 1) * Granule, alignof(void*));
				}
			}
		}

		// Static because the instance is gone before the test can look. The thread writes these
		// before it ends and the test reads them after join, so they need no lock.
		static inline bool bMade = false;
		static inline bool bUntouched = false;
		static inline UObject* Result = nullptr;
	};
}

TEST(ObjectSystem, ObjectsAreMadeAfterTheThreadsOtherThreadLocalsAreGone)
{
	std::thread Thread([] {
		// A thread_local inside a function is constructed when control first reaches it, so this
		// has to stay the first statement.
		static thread_local FObjectMadeAtThreadEnd Late;
		(void)Late;
		// Uses the object system after Late exists, so thread-locals it sets up now are destroyed
		// before Late. Moving this line up would undo that order.
		NewObject<UTestBase>()->MarkAsGarbage();
	});
	Thread.join();
	EXPECT_TRUE(FObjectMadeAtThreadEnd::bMade);
	EXPECT_TRUE(FObjectMadeAtThreadEnd::bUntouched) << "the object system wrote into memory it had freed";
	if (FObjectMadeAtThreadEnd::Result)
	{
		// The object was made without a mark; marking it lets the collection below remove it.
		FObjectMadeAtThreadEnd::Result->MarkAsGarbage();
	}
	CollectGarbage();
}

TEST(ObjectSystem, WeakPointersAndCollection)
{
	CollectGarbage();
	// Reset after the collection, not before it, or objects left by earlier tests would be added
	// to the count.
	UTestBase::DestroyedCount = 0;
	UTestBase* Outer = NewObject<UTestBase>();
	UTestBase* Inner = NewObject<UTestBase>(Outer);
	UTestBase* Innermost = NewObject<UTestBase>(Inner);
	UTestBase* Kept = NewObject<UTestBase>(Outer);
	// Kept sits inside Outer but is rooted, so it must outlive the outer that is about to go.
	Kept->AddToRoot();
	// A mark taken back before the collection spares the object.
	UTestBase* Pardoned = NewObject<UTestBase>();
	Pardoned->MarkAsGarbage();
	Pardoned->ClearGarbage();
	TWeakObjectPtr<UTestBase> WeakOuter(Outer);
	TWeakObjectPtr<UTestBase> WeakInner(Inner);
	EXPECT_EQ(WeakOuter.Get(), Outer);

	Outer->MarkAsGarbage();
	// Weak pointers let go at once; the object itself lives until the next collection.
	EXPECT_FALSE(WeakOuter.IsValid());
	// The true argument still resolves an object that is marked but not yet destroyed.
	EXPECT_TRUE(WeakOuter.IsValid(true));
	EXPECT_FALSE(IsValid(Outer));
	EXPECT_EQ(UTestBase::DestroyedCount, 0);

	CollectGarbage();
	EXPECT_EQ(UTestBase::DestroyedCount, 3); // the outer and its inner objects, at any depth; the rooted one stays
	EXPECT_TRUE(IsValid(Pardoned));
	(void)Innermost;
	// Even with true the pointers are null now, because the objects themselves are gone.
	EXPECT_FALSE(WeakOuter.IsValid(true));
	EXPECT_FALSE(WeakInner.IsValid(true));
	EXPECT_TRUE(WeakOuter.IsStale());
	EXPECT_TRUE(IsValid(Kept));
	// A surviving object can't keep a destroyed outer, so it is moved to the transient package.
	EXPECT_EQ(Kept->GetOuter(), reinterpret_cast<UObject*>(GetTransientPackage()));
	Kept->RemoveFromRoot();

	int32 Seen = 0;
	for (TObjectIterator<UTestBase> It; It; ++It)
	{
		// The iterator passes over objects marked as garbage, so each one it yields must be valid.
		EXPECT_TRUE(IsValid(*It));
		++Seen;
	}
	// A lower bound, since other tests in the same process may have left objects of this class;
	// Pardoned alone satisfies it.
	EXPECT_GE(Seen, 1);
}

// An adopted object lives while it is held: its last hold going lets it go at once (marked, then its
// let-go function), one never held goes at the next collection, as does one whose last hold went on
// another thread; a hold on an ordinary object is only a weak reference, and holds are no roots.
TEST(ObjectSystem, HeldObjectsLiveWhileSomethingHoldsThem)
{
	CollectGarbage();
	// The let-go functions capture this by reference, so each object adopted here has to be gone
	// before the test returns.
	TArray<FString> LetGo;
	const auto Adopt = [&LetGo](UTestBase* Object, const TCHAR* Name) {
		AdoptHeldObject(Object, [&LetGo, Name](UObject& Gone) {
			EXPECT_TRUE(Gone.IsGarbage()) << "marked before its let-go function runs";
			LetGo.Add(Name);
		});
		return Object;
	};

	UTestBase* Held = Adopt(NewObject<UTestBase>(), TEXT("held"));
	EXPECT_TRUE(IsHeldObject(Held));
	// TOptional lets the hold be ended at a chosen point instead of at the end of the scope.
	TOptional<FObjectHold> First(InPlace, Held);
	// Copying a hold adds one, giving 2; after First is reset, Second alone keeps the object.
	FObjectHold Second = *First;
	EXPECT_EQ(GetObjectHolds(Held), 2);
	First.Reset();
	CollectGarbage();
	EXPECT_TRUE(IsValid(Held)) << "a held object outlives a collection";
	EXPECT_EQ(Second.Get(), Held);
	Second.Reset();
	EXPECT_FALSE(IsValid(Held)) << "let go the moment its last hold goes";
	// No collection ran between the last reset and this check, so the let-go function was called
	// from within Reset.
	EXPECT_EQ(LetGo, TArray<FString>({TEXT("held")}));

	// Never held: it goes at the next collection. Let go on another thread: the same.
	TWeakObjectPtr<UTestBase> Floating = Adopt(NewObject<UTestBase>(), TEXT("floating"));
	UTestBase* Elsewhere = Adopt(NewObject<UTestBase>(), TEXT("elsewhere"));
	TOptional<FObjectHold> Moved(InPlace, Elsewhere);
	// Joined at once, so the last hold is certainly gone before the checks that follow.
	std::thread([&Moved] { Moved.Reset(); }).join();
	EXPECT_TRUE(IsValid(Floating.Get()));
	EXPECT_TRUE(IsValid(Elsewhere)) << "nothing is let go off the game thread";
	CollectGarbage();
	EXPECT_FALSE(Floating.IsValid(true));
	// Both waited for the collection: "floating" never had a hold, and "elsewhere" lost its last
	// one off the game thread.
	EXPECT_EQ(LetGo, TArray<FString>({TEXT("held"), TEXT("floating"), TEXT("elsewhere")}));

	// Held only by an object a collection destroys: let go as that collection ends.
	UTestBase* Holder = NewObject<UTestBase>();
	// The member becomes the sole hold, so this object depends on Holder's lifetime.
	Holder->Kept = Adopt(NewObject<UTestBase>(), TEXT("kept"));
	Holder->MarkAsGarbage();
	CollectGarbage();
	// Held, floating, elsewhere and now kept: destroying Holder released its hold, and a single
	// collection was enough for both.
	EXPECT_EQ(LetGo.Num(), 4);

	// An ordinary object ignores holds; an adopted one still dies with its outer, and its holds then
	// read null without letting anything go.
	UTestBase* Ordinary = NewObject<UTestBase>();
	{
		FObjectHold Weak(Ordinary);
		// Holds on an object that was never adopted are not counted, so the end of this scope
		// releases nothing.
		EXPECT_EQ(GetObjectHolds(Ordinary), 0);
	}
	CollectGarbage();
	EXPECT_TRUE(IsValid(Ordinary));
	UTestBase* Outer = NewObject<UTestBase>();
	// The hold does not protect Inner's object from the destruction of its outer.
	FObjectHold Inner(Adopt(NewObject<UTestBase>(Outer), TEXT("inner")));
	Outer->MarkAsGarbage();
	Ordinary->MarkAsGarbage();
	CollectGarbage();
	EXPECT_EQ(Inner.Get(), nullptr);
	Inner.Reset();
	// Still 4: "inner" was never added, so dying with an outer does not run the let-go function,
	// nor does resetting the emptied hold.
	EXPECT_EQ(LetGo.Num(), 4);
}

TEST(ObjectSystem, ConfigPropertiesComeFromTheClassSection)
{
	const FString Dir = FString(TEXT(VORNIC_BINARY_DIR)) + TEXT("/CoreUObjectConfigTest");
	// The config system is global, so it is set up only when nothing has done so yet.
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	UTestDerived* Obj = NewObject<UTestDerived>();
	// Checks the default first, so that the later value must have come from the file.
	EXPECT_EQ(Obj->Motto, TEXT("none"));
	const FString Ini = Dir + TEXT("/Custom.ini");
	// The section is named by the class's full path; a plain key sets a value, while each + line
	// adds an array element.
	FFileHelper::SaveStringToFile(TEXT("[/Script/CoreUObjectTests.TestDerived]\nMotto=Keep going\n+Lucky=3\n+Lucky=7\n"), *Ini);
	// The null class means the object's own class, and the explicit file name bypasses the usual
	// config file.
	Obj->LoadConfig(nullptr, *Ini);
	EXPECT_EQ(Obj->Motto, TEXT("Keep going"));
	// Two + lines give two elements in file order, 3 and then 7.
	ASSERT_EQ(Obj->Lucky.Num(), 2);
	EXPECT_EQ(Obj->Lucky[1], 7);
	// The flags accept a directory that does not exist and delete its contents along with it.
	IFileManager::Get().DeleteDirectory(*Dir, false, true);
}

TEST(ObjectSystem, ReferencesToForwardDeclaredClassesResolveByName)
{
	UClass* Class = UTestBase::StaticClass();
	FObjectProperty* Later = FindFProperty<FObjectProperty>(Class, TEXT("Later"));
	ASSERT_NE(Later, nullptr);
	// The property must lead to the real class, even though the member was declared with no more
	// than a forward declaration.
	EXPECT_EQ(Later->GetPropertyClass(), UTestLater::StaticClass());
	FWeakObjectProperty* Weak = FindFProperty<FWeakObjectProperty>(Class, TEXT("WeakLater"));
	ASSERT_NE(Weak, nullptr);
	EXPECT_EQ(Weak->GetPropertyClass(), UTestLater::StaticClass());

	UTestBase* Obj = NewObject<UTestBase>();
	UTestLater* Target = NewObject<UTestLater>();
	UFunction* Func = Obj->FindFunction(TEXT("SetLater"));
	ASSERT_NE(Func, nullptr);
	UTestLater* Arg = Target;
	// ProcessEvent reads arguments from a parameter block. SetLater has a single pointer
	// parameter, so the address of Arg is that block.
	Obj->ProcessEvent(Func, &Arg);
	EXPECT_EQ(Obj->Later, Target);
	// Reads the member once more through the property, to show that the resolved property and the
	// C++ member are the same storage.
	EXPECT_EQ(Later->GetObjectPropertyValue_InContainer(Obj), Target);
}
