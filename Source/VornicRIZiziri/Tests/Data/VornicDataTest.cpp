/*
 * Pins down how scene entities are keyed, stored and found again. A key pairs a package id with a
 * GUID, so the same GUID can live in two packages of one UVornicData, and lookups go first to the
 * package and then to the entity within it. The tests register small stand-alone objects through a
 * package or through the data object, then read them back by key. Replicated entities may come
 * before their package and wait in a pending list until it opens. Derived keys come from a source
 * GUID and a counter kept for that source, which makes their order of calls matter.
 */
#include "Data/VornicAttributes.h"
#include "Data/VornicData.h"
#include "Data/VornicGUID.h"
#include "Data/VornicPackage.h"
#include "ScopedSetting.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
const FGuid KeyA(0x11, 0x22, 0x33, 0x44);
const FGuid KeyB(0x55, 0x66, 0x77, 0x88);

// A plain data object with a type of its own.
class FTestTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 30; }
	int32 Value = 0;
};

// A replicated entity that is no engine object.
class FTestNetEntity : public IVornicObject
{
public:
	bool IsNetEntity() const override { return true; }
	bool IsNetCopy() const override { return bCopy; }
	// Stays null while the entity is pending, so a test can tell waiting from joined and see which
	// package took it.
	void OnNetEntityAdded(UVornicPackage* Package) override { AddedTo = Package; }
	bool bCopy = false;
	UVornicPackage* AddedTo = nullptr;
};

// The key has to be on the object before it is registered, because AddBasicEntity is given no key
// of its own.
TSharedPtr<FTestTable> MakeTable(int32 PackageID, const FGuid& Guid, int32 Value)
{
	TSharedPtr<FTestTable> Table = MakeShared<FTestTable>();
	Table->SetEntityGuid(FVornicGUID(PackageID, Guid));
	Table->Value = Value;
	return Table;
}

TEST(VornicGuidTest, IdentityParsingAndHashing)
{
	EXPECT_FALSE(FVornicGUID().IsValid());
	EXPECT_EQ(FVornicGUID(), FVornicGUID::InvalidGUID);
	// Either half can void a key: a negative package id with a good GUID, or an all-zero GUID in
	// package 0. Package 0 itself is valid.
	EXPECT_FALSE(FVornicGUID(-1, KeyA).IsValid());
	EXPECT_FALSE(FVornicGUID(0, FGuid()).IsValid());
	EXPECT_TRUE(FVornicGUID(0, KeyA).IsValid());
	// The dashes do not follow the four words of an FGuid: the second word is 0000-0022 and the
	// third is 0000-0033, which gives 0x11, 0x22, 0x33, 0x44.
	const FVornicGUID Parsed(3, FString(TEXT("00000011-0000-0022-0000-003300000044")));
	EXPECT_EQ(Parsed.Guid, KeyA);
	EXPECT_EQ(Parsed.PackageID, 3);
	EXPECT_FALSE(FVornicGUID(3, FString(TEXT("not a guid"))).IsValid());
	// The same GUID in two packages is two keys.
	EXPECT_NE(FVornicGUID(0, KeyA), FVornicGUID(1, KeyA));
	// Equal keys must hash equally, or the set below would keep the repeated key and hold three
	// entries.
	EXPECT_EQ(GetTypeHash(FVornicGUID(2, KeyB)), GetTypeHash(FVornicGUID(2, KeyB)));
	TSet<FVornicGUID> Keys;
	Keys.Add(FVornicGUID(0, KeyA));
	Keys.Add(FVornicGUID(1, KeyA));
	Keys.Add(FVornicGUID(0, KeyA));
	EXPECT_EQ(Keys.Num(), 2);
	EXPECT_EQ(FVornicGUID::MainAnimationGUID, FGuid(2, 2, 2, 2));
	EXPECT_EQ(FVornicGUID::InitialSceneStateGUID, FGuid(1, 1, 1, 1));
}

TEST(VornicAttributesTest, CategoriesAndNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
	FVornicAttributes Attributes;
	EXPECT_EQ(Attributes.GetCategories().Num(), 1);
	// The status tells what a set did: 0 for a new name, 1 for a changed value, 2 for a value that
	// was already there.
	EXPECT_EQ(Attributes.SetValueInCategory(TEXT("Material"), TEXT("Color"), TEXT("Red")).Status, 0);
	EXPECT_EQ(Attributes.SetValueInCategory(TEXT("MATERIAL"), TEXT("color"), TEXT("Red")).Status, 2);
	// A value that differs only in letter case is a change.
	EXPECT_EQ(Attributes.SetValueInCategory(TEXT("MATERIAL"), TEXT("color"), TEXT("RED")).Status, 1);
	FVornicAttributeResult Changed = Attributes.SetValueInCategory(TEXT("material"), TEXT("COLOR"), TEXT("Blue"));
	EXPECT_EQ(Changed.Status, 1);
	EXPECT_EQ(Changed.Category, FString(TEXT("Material")));
	EXPECT_EQ(Attributes.GetCategoryNames(TEXT("material"))[0], FString(TEXT("Color")));
	EXPECT_EQ(Attributes.GetValueFromCategory(TEXT("Material"), TEXT("color")).GetValue(), FString(TEXT("Blue")));
	EXPECT_TRUE(Attributes.HasName(TEXT("cOLOR")));
	// A missing category gives an unset optional, which callers can tell from a stored empty
	// string.
	EXPECT_FALSE(Attributes.GetValueFromCategory(TEXT("Other"), TEXT("Color")).IsSet());

	// SetValue uses the category that already holds the name, else the empty one.
	EXPECT_EQ(Attributes.SetValue(TEXT("color"), TEXT("Green")).Category, FString(TEXT("Material")));
	EXPECT_EQ(Attributes.SetValue(TEXT("Weight"), TEXT("3")).Category, FString());
	EXPECT_EQ(Attributes.GetValue(TEXT("weight")).GetValue(), FString(TEXT("3")));
	// Removal has its own codes: 1 when the name was found, here under Material without naming
	// that category, and 0 when nothing was left to remove.
	EXPECT_EQ(Attributes.RemoveValue(TEXT("COLOR")).Status, 1);
	EXPECT_EQ(Attributes.RemoveValue(TEXT("COLOR")).Status, 0);
	EXPECT_FALSE(Attributes.HasNameInCategory(TEXT("Material"), TEXT("Color")));
}

TEST(VornicDataTest, EntitiesAndReferencesAcrossTwoPackages)
{
	UVornicData* Data = NewObject<UVornicData>();
	UVornicPackage* Main = Data->AddPackage(0);
	UVornicPackage* Second = Data->AddPackage(2);
	ASSERT_NE(Main, nullptr);
	ASSERT_NE(Second, nullptr);
	// A taken id gives null, not the package that is already open under it.
	EXPECT_EQ(Data->AddPackage(2), nullptr);
	EXPECT_EQ(Data->AddPackage(-1), nullptr);
	// Opening id 2 leaves slot 1 empty. Both this gap and an id past the end, such as 7, must give
	// null, and the list of valid packages skips the gap.
	EXPECT_EQ(Data->GetPackage(1), nullptr);
	EXPECT_EQ(Data->GetPackage(7), nullptr);
	TArray<UVornicPackage*> Valid;
	Data->ListValidPackages(Valid);
	EXPECT_EQ(Valid.Num(), 2);

	Main->AddBasicEntity(MakeTable(0, KeyA, 1));
	Second->AddBasicEntity(MakeTable(2, KeyA, 2));
	TSharedPtr<FTestTable> InMain = Data->GetVornicObjectEntity<FTestTable>(FVornicGUID(0, KeyA));
	TSharedPtr<FTestTable> InSecond = Data->GetVornicObjectEntity<FTestTable>(FVornicGUID(2, KeyA));
	ASSERT_TRUE(InMain && InSecond);
	EXPECT_EQ(InMain->Value, 1);
	EXPECT_EQ(InSecond->Value, 2);
	EXPECT_FALSE(Data->GetVornicObjectEntity<FTestTable>(FVornicGUID(1, KeyA)));
	EXPECT_FALSE(Data->GetVornicObjectEntity<FTestTable>(FVornicGUID(0, KeyB)));
	EXPECT_FALSE(Data->GetVornicObjectEntity<FTestTable>(FVornicGUID::InvalidGUID));

	// A reference by key resolves through its package.
	const FVornicEntityRef* Resolved = FVornicEntityRef::ByKey(FVornicGUID(2, KeyA)).Resolve(Data);
	ASSERT_NE(Resolved, nullptr);
	EXPECT_EQ(Resolved->GetEntity()->GetEntityType(), 30);
	EXPECT_EQ(Resolved->GetUObject(), nullptr);

	Second->RemoveVornicEntity(FVornicGUID(2, KeyA));
	EXPECT_EQ(Second->GetEntityRef(FVornicGUID(2, KeyA)), nullptr);
	EXPECT_NE(Main->GetEntityRef(FVornicGUID(0, KeyA)), nullptr);
}

// A package id past the furthest one a scene may hold is refused (documents and peers name ids).
TEST(VornicDataTest, APackageIdPastTheCapIsRefused)
{
	UVornicData* Data = NewObject<UVornicData>();
	EXPECT_NE(Data->AddPackage(65535), nullptr);
	EXPECT_EQ(Data->AddPackage(65536), nullptr);
	// Data was created before this setting, yet it obeys the new limit, so the cap is not fixed at
	// construction. The limit is inclusive: 10 opens and 11 does not.
	const VornicTest::ScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxPackageID"), TEXT("10"));
	EXPECT_NE(Data->AddPackage(10), nullptr);
	EXPECT_EQ(Data->AddPackage(11), nullptr);
}

TEST(VornicDataTest, PendingNetEntitiesJoinTheirPackageWhenItArrivesAndPackagesCanBeRemoved)
{
	UVornicData* Data = NewObject<UVornicData>();
	Data->AddPackage(0);
	FTestNetEntity Early;
	Early.SetEntityGuid(FVornicGUID(1, KeyB));
	Early.bCopy = true;
	Data->AddNetEntity(&Early);
	EXPECT_EQ(Early.AddedTo, nullptr);
	ASSERT_EQ(Data->GetPendingNetEntities()->Num(), 1);

	// Opening the package hands over the entity that waited for id 1: it gets its callback, counts
	// as a net entity and as a copy, and leaves the pending list.
	UVornicPackage* Late = Data->AddPackage(1);
	ASSERT_NE(Late, nullptr);
	EXPECT_EQ(Early.AddedTo, Late);
	EXPECT_EQ(Late->GetNumNetEntities(), 1);
	EXPECT_EQ(Late->GetNetCopies().Num(), 1);
	EXPECT_EQ(Data->GetPendingNetEntities()->Num(), 0);

	// An entity whose package exists is registered at once.
	FTestNetEntity Direct;
	Direct.SetEntityGuid(FVornicGUID(0, KeyA));
	Data->AddNetEntity(&Direct);
	EXPECT_EQ(Direct.AddedTo, Data->GetPackage(0));

	Data->RemovePackage(1);
	EXPECT_EQ(Data->GetPackage(1), nullptr);
	EXPECT_NE(Data->GetPackage(0), nullptr);
	EXPECT_EQ(FVornicEntityRef::ByKey(FVornicGUID(1, KeyB)).Resolve(Data), nullptr);
	TArray<UVornicPackage*> Valid;
	Data->ListValidPackages(Valid);
	EXPECT_EQ(Valid.Num(), 1);
	// The freed id can be opened again.
	EXPECT_NE(Data->AddPackage(1), nullptr);
}

TEST(VornicDataTest, DerivedKeysAreStableSkipHeldKeysAndAreCollected)
{
	UVornicData* Data = NewObject<UVornicData>();
	UVornicPackage* Main = Data->AddPackage(0);
	// The first derived key is already held: derivation moves on to the next counter value.
	Main->AddBasicEntity(MakeTable(0, UVornicData::DerivedGuidOf(KeyA, 1), 0));
	TArray<TPair<FGuid, FGuid>> Collected;
	Data->DerivationCollector = &Collected;
	// The counter tries 1, finds that key held and returns 2; the next call returns 3. The
	// collector gets source and result pairs for the keys handed out only, so it ends with two
	// entries, not three.
	const FGuid First = Data->DeriveGuid(KeyA);
	EXPECT_EQ(First, UVornicData::DerivedGuidOf(KeyA, 2));
	EXPECT_EQ(Data->DeriveGuid(KeyA), UVornicData::DerivedGuidOf(KeyA, 3));
	ASSERT_EQ(Collected.Num(), 2);
	EXPECT_EQ(Collected[0].Key, KeyA);
	EXPECT_EQ(Collected[0].Value, First);
	// The collector is a plain pointer to a local array, so it is cleared once the pairs have been
	// read.
	Data->DerivationCollector = nullptr;

	Data->PreassignDerivedGuid(KeyB, KeyA);
	// A preassigned key is used up by one call; the next call for the same source returns a
	// different key.
	EXPECT_EQ(Data->DeriveGuid(KeyB), KeyA);
	EXPECT_NE(Data->DeriveGuid(KeyB), KeyA);
	EXPECT_TRUE(Data->DeriveGuid(FGuid()).IsValid());

	// Adoption: candidates after the counter, only while some package holds them.
	Main->AddBasicEntity(MakeTable(0, UVornicData::DerivedGuidOf(KeyA, 4), 0));
	Main->AddBasicEntity(MakeTable(0, UVornicData::DerivedGuidOf(KeyA, 5), 0));
	// The counter stands at 3. Candidate 4 is held but the predicate turns it down, 5 is held and
	// accepted, and the counter moves on to 5, so the next derived key uses 6.
	TOptional<FGuid> Adopted = Data->AdoptDerivedGuid(KeyA, [](const FGuid& Candidate) {
		return Candidate == UVornicData::DerivedGuidOf(KeyA, 5);
	});
	ASSERT_TRUE(Adopted.IsSet());
	EXPECT_EQ(Adopted.GetValue(), UVornicData::DerivedGuidOf(KeyA, 5));
	EXPECT_EQ(Data->DeriveGuid(KeyA), UVornicData::DerivedGuidOf(KeyA, 6));
	// The predicate accepts everything, but candidate 7 is held by no package, so the search ends
	// without a result.
	EXPECT_FALSE(Data->AdoptDerivedGuid(KeyA, [](const FGuid&) { return true; }).IsSet());
}
} // namespace
