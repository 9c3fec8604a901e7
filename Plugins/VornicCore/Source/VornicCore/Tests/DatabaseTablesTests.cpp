/*
 * Runs the database manager against a SQLite file in a test folder and checks what its calls
 * return and which rows they leave behind. One test uses a manager that was not opened; the rest
 * share a fixture that opens one before the test body and shuts it down afterwards. Data goes in
 * through the manager's own calls, or through raw SQL where a test needs rows those calls would
 * not produce, and comes back through the getters or a count query. Many results depend on who is
 * signed in, so the order of sign-in, store and read matters within a test.
 */
#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/DateTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/Timespan.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "VornicCoreTestUtils.h"
#include "../Private/Managers/VornicDatabaseInternal.h"
#include "SQLitePreparedStatement.h"

#include <gtest/gtest.h>

namespace
{
// googletest builds a new fixture object for each test, so a test starts with its own folder
// object and manager and cannot rely on rows stored by an earlier one.
class SettingsDatabaseTables : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Db.InitWithDirectory(Folder.Dir());
		// A fatal failure here makes googletest skip the test body, so the tests can assume an
		// open database without checking again.
		ASSERT_TRUE(Db.IsDBInitialized());
	}
	void TearDown() override { Db.Shutdown(); }

	// Builds an unsaved record holding just the fields the listing and ownership rules need. Type
	// 2 is what the package searches below find; tests pass 1 to get a catalog.
	TSharedPtr<FVRPackageMetaData> Package(const TCHAR* Guid, const TCHAR* Title, EModelCategory Category, int32 Type = 2)
	{
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		Record->Guid = Guid;
		Record->Title = Title;
		Record->Category = Category;
		Record->ModelType = Type;
		return Record;
	}

	// Stores an account with AddUser, which also signs it in and replaces the account stored
	// before. A second SignIn within a test therefore switches users. The ASSERT leaves this
	// helper but not the calling test, because a fatal assertion just returns from the function it
	// stands in.
	void SignIn(const TCHAR* Guid)
	{
		TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
		Info->Guid = Guid;
		Info->Name = TEXT("Name");
		ASSERT_TRUE(Db.AddUser(Info));
	}

	// Reduces a listing to its titles so that content and order can be compared in one step. The
	// result of GetAllVRPackages is dropped, so a call that reports false and a listing without
	// rows both come back as an empty array.
	TArray<FString> ListTitles(const FString& Search = FString(), ESearchType Type = ESearchType::eAll, EOrderType Order = EOrderType::eTitleAscending)
	{
		TArray<TSharedPtr<FVRPackageMetaData>> Out;
		Db.GetAllVRPackages(Out, Type, false, Order, Search, FString());
		TArray<FString> Titles;
		for (const auto& Record : Out)
		{
			Titles.Add(Record->Title);
		}
		return Titles;
	}

	// Reads the first column of the first row, so it also serves for plain column reads such as
	// has_permission. Value starts at -1, which keeps a statement that fails or yields no row
	// apart from a true count of 0.
	int64 Count(const TCHAR* Sql)
	{
		int64 Value = -1;
		Db.Execute(Sql, [&Value](const FSQLitePreparedStatement& Row)
		{
			Row.GetColumnValueByIndex(0, Value);
			return ESQLitePreparedStatementExecuteRowResult::Stop;
		});
		return Value;
	}

	// Must stay declared before Db: members are destroyed in reverse order, so the manager goes
	// first while the folder object still exists.
	FTestFolder Folder;
	FVornicDatabaseManager Db;
};
} // namespace

// Uses its own manager, without the fixture, because InitWithDirectory must not have run. The
// output variables start with recognisable values, "keep" and -1, so the checks after the calls
// can tell that a refused operation left them alone.
TEST(SettingsDatabaseNotOpen, EveryOperationFailsAndTouchesNothing)
{
	FVornicDatabaseManager Db;
	TArray<TSharedPtr<FVRPackageMetaData>> Packages;
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Guid = TEXT("p");
	TMap<FString, FString> Items;
	TArray<FString> Strings;
	FString Text(TEXT("keep"));
	int32 Number = -1;
	FRunSettings Settings;
	TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
	TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
	TArray<TSharedPtr<FVersionInfo>> Versions;
	TArray<FVRPackageEnterpriseKey> Keys;
	TArray<FDeviceAttribute> Attributes;
	// The calls run in the order written, since a braced list is evaluated left to right, and they
	// share the output variables. A failure is reported by position from 0: operation 0 is
	// AddVRItem, operation 1 is GetAllVRPackages. A call added here is picked up by the loop
	// through UE_ARRAY_COUNT.
	const bool Results[] = {
		Db.AddVRItem(Record, true), Db.GetAllVRPackages(Packages, ESearchType::eAll, false, EOrderType::eTitleAscending, FString(), FString()),
		Db.GetVRPackage(TEXT("p"), Record, EModelCategory::eNONE, FString()), Db.DeleteVRPackage(TEXT("p"), EModelCategory::eNONE),
		Db.GetAllCloudItemGuids(Strings, EModelCategory::eNONE), Db.Has_360sim(TEXT("p"), Text), Db.Update_Item_Has_360sim(TEXT("p"), TEXT("x")),
		Db.GetCatalogItems(TEXT("c"), Items, EOrderType::eTitleAscending, FString(), EModelCategory::eNONE),
		Db.GetItemsNotInCatalog(TEXT("i"), TEXT("c"), Strings), Db.AddItemCatalogs(TEXT("i"), {}), Db.AddCatalogItems(TEXT("c"), {}),
		Db.AddThumb(TEXT("a.jpg"), FString(), 1), Db.AddTags(TEXT("i"), {}), Db.GetItemTags(TEXT("i"), Strings), Db.GetItemCatalogs(TEXT("i"), Strings),
		Db.GetThumb(TEXT("a"), Text, Text, Number), Db.Get_Settings(Settings), Db.UpdateSettings(TEXT("1"), TEXT("recent")),
		Db.UpdateVRWalk(true), Db.UpdateTouchscreen(true), Db.UpdateShowFPS(true), Db.UpdateGraphicsSettings(1), Db.UpdateSplatQuality(1),
		Db.UpdateMobileShadowSettings(1), Db.GetVRWalkEnabled(), Db.GetTouchscreenEnabled(), Db.GetShowFPS(), Db.GetGraphicsSettings(Number),
		Db.GetSplatQuality(Number), Db.GetMobileShadowSettings(Number), Db.SetLastUpdate(TEXT("x")), Db.GetActiveUser(Text, false),
		Db.GetLoggedInUser(Text), Db.LogOutUser(), Db.ToggleActiveUser(FString(), true), Db.GetUserInfo(TEXT("u"), Info), Db.AddUser(Info),
		Db.SetUserOrg(TEXT("o")), Db.SetIsOfflineEnabled(TEXT("p"), true), Db.AddVersion(Version), Db.ReplaceItemVersions(TEXT("i"), Versions),
		Db.GetItemVersions(TEXT("i"), Versions), Db.GetVersion(TEXT("v"), Version), Db.DeleteVersion(TEXT("v")), Db.GetAllVersionGuids(Strings),
		Db.AddLessonAttempts(TEXT("l"), 3), Db.GetLessonRemainingAttempts(TEXT("l"), Number), Db.GetBrandingData(Text, Text),
		Db.SetBrandingData(TEXT("o"), TEXT("d")), Db.RemoveBranding(), Db.GetAnchorUUID(TEXT("a"), Text), Db.DeleteAnchor(TEXT("a")),
		Db.AddEnterpriseKey(TEXT("n"), TEXT("s")), Db.UpdateEnterpriseKey(1, TEXT("n"), TEXT("s")), Db.ListEnterpriseKeys(Keys),
		Db.GetEnterpriseKeys(TEXT("n"), Keys), Db.DeleteEnterpriseKey(1), Db.SetDeviceAttributeValue(TEXT("n"), TEXT("v")),
		Db.RemoveDeviceAttributeValue(TEXT("n")), Db.HasDeviceAttributeName(TEXT("n")), Db.ListDeviceAttributes(Attributes)};
	for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Results)); ++Index)
	{
		EXPECT_FALSE(Results[Index]) << "operation " << Index;
	}
	// The exception among the operations: purging a closed database reports success, with no
	// expired package added to the list.
	EXPECT_TRUE(Db.DeleteExpiredPackages(Packages));
	EXPECT_TRUE(Db.GetDeviceAttributeValue(TEXT("n")).IsEmpty());
	EXPECT_EQ(Text, TEXT("keep"));
	EXPECT_EQ(Number, -1);
	// Counts cannot be negative, so a sum of 0 proves that the five arrays are empty one by one.
	EXPECT_EQ(Packages.Num() + Strings.Num() + Versions.Num() + Keys.Num() + Attributes.Num(), 0);
}

TEST_F(SettingsDatabaseTables, PackagesAreScopedByOwnerAndListedOnce)
{
	// Nobody signed in: a user's row is visible only while kept offline.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, type, is_offline) VALUES ('off', 'Offline', 'User', 'u9', 2, 1), ('on', 'Online', 'User', 'u9', 2, 0)")));
	// Both rows belong to u9 and differ in is_offline, so the flag alone decides that 'off' is
	// listed and 'on' is not.
	EXPECT_EQ(ListTitles(), TArray<FString>({TEXT("Offline")}));
	TSharedPtr<FVRPackageMetaData> Found;
	EXPECT_FALSE(Db.GetVRPackage(TEXT("on"), Found, EModelCategory::eNONE, FString()));
	EXPECT_FALSE(Db.GetVRPackage(FString(), Found, EModelCategory::eNONE, FString()));
	// Neither failed lookup, the hidden row or the empty guid, may create a record in the output
	// pointer.
	EXPECT_FALSE(Found.IsValid());

	// From here u1's own rows become visible, while those of u9 drop out of the listing, including
	// the one kept offline.
	SignIn(TEXT("u1"));
	auto Public = Package(TEXT("dup"), TEXT("Dup"), EModelCategory::eVORNIC_MODELS);
	ASSERT_TRUE(Db.AddVRItem(Public, false));
	auto Mine = Package(TEXT("dup"), TEXT("Dup"), EModelCategory::eUSER);
	// The second tag holds both LIKE wildcards as ordinary characters; the searches for % and _
	// further down depend on it.
	Mine->Tags = {TEXT("turbine"), TEXT("50%_off")};
	ASSERT_TRUE(Db.AddVRItem(Mine, false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("st"), TEXT("Store item"), EModelCategory::eSTORE), false));
	// Raw SQL is needed for a Store row owned by u1, because AddVRItem puts Store rows under the
	// public owner. The guid now has two rows, which shows that the duplicate rule leaves this
	// category alone.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, type) VALUES ('st', 'Store item', 'Store', 'u1', 2)")));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("cat"), TEXT("a catalog"), EModelCategory::eVORNIC_MODELS, 1), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("x_y"), TEXT("100% done"), EModelCategory::eUSER), false));

	// The duplicate rule keeps the signed-in user's row; "Store" rows are never dropped.
	TArray<TSharedPtr<FVRPackageMetaData>> All;
	ASSERT_TRUE(Db.GetAllVRPackages(All, ESearchType::eAll, false, EOrderType::eTitleAscending, FString(), FString()));
	TArray<FString> Ids;
	for (const auto& Record : All)
	{
		// Guid and category together show which of two rows with the same guid survived;
		// "dup:User" and "dup:Vornic" would have the same title.
		Ids.Add(Record->Guid + TEXT(":") + CategoryToString(Record->Category));
	}
	// Eight rows are stored and five listed: the two of u9 are hidden and the public 'dup' gives
	// way to the user's. "a catalog" comes last in spite of its title, because packages are listed
	// before other types.
	EXPECT_EQ(Ids, TArray<FString>({TEXT("x_y:User"), TEXT("dup:User"), TEXT("st:Store"), TEXT("st:Store"), TEXT("cat:Vornic")}));
	// Search terms are literal: % and _ match only themselves; a tag match lists the package once.
	EXPECT_EQ(ListTitles(TEXT("0% d")), TArray<FString>({TEXT("100% done")}));
	// "100% done" matches by title and Dup through its tag "50%_off". As a wildcard, % would have
	// matched all five listed rows.
	EXPECT_EQ(ListTitles(TEXT("%")), TArray<FString>({TEXT("100% done"), TEXT("Dup")}));
	// The package titled "100% done" has the guid x_y and is still not found, so the guid is not
	// among the searched texts.
	EXPECT_EQ(ListTitles(TEXT("_")), TArray<FString>({TEXT("Dup")}));
	// Tags match on a part of the word: "urbi" lies inside "turbine".
	EXPECT_EQ(ListTitles(TEXT("urbi")), TArray<FString>({TEXT("Dup")}));
	EXPECT_EQ(ListTitles(FString(), ESearchType::eExactCatalog), TArray<FString>({TEXT("a catalog")}));
	// Four packages remain once the catalog is left out: "100% done", Dup and the two Store rows.
	EXPECT_EQ(ListTitles(FString(), ESearchType::ePackage, EOrderType::eTitleDescending).Num(), 4);
	// An organisation argument lists only that organisation's rows.
	All.Reset();
	// False also means that no row matched, not just that the query failed.
	EXPECT_FALSE(Db.GetAllVRPackages(All, ESearchType::eAll, false, EOrderType::eTitleAscending, FString(), TEXT("org")));

	// With eNONE both 'dup' rows qualify, and the signed-in user's row is preferred over the
	// public one.
	ASSERT_TRUE(Db.GetVRPackage(TEXT("dup"), Found, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Found->Category, EModelCategory::eUSER);
	EXPECT_EQ(Found->Tags.Num(), 2);
	EXPECT_TRUE(Found->bHasPermission);
	// A given category is a strict filter: 'dup' exists as Vornic and as User, but there is no
	// Store row to fall back on.
	EXPECT_FALSE(Db.GetVRPackage(TEXT("dup"), Found, EModelCategory::eSTORE, FString()));
	// The file is held exclusively: another connection cannot read it.
	EXPECT_EQ(QueryInt(Folder.Dir() + TEXT("showroom.db"), TEXT("SELECT count(*) FROM content")), -12345);
	// Store rows always belong to the public owner.
	int64 PublicStore = 0;
	// Two rows have the guid 'st'. The one inserted by hand belongs to u1, so a count of 1 proves
	// that the row from AddVRItem went to owner -1.
	Db.Execute(TEXT("SELECT count(*) FROM content WHERE guid = 'st' AND ref_user = '-1'"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, PublicStore);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	EXPECT_EQ(PublicStore, 1);
}

TEST_F(SettingsDatabaseTables, AddVRItemKeepsOfflineFlagDatesThumbsAndKind)
{
	SignIn(TEXT("u1"));
	IFileManager::Get().MakeDirectory(*(Folder.Dir() + TEXT("Thumbs")), true);
	// The thumb must be on disk before the record is stored, since its size is taken from the
	// file: five characters of plain ASCII give the size 5 expected below.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("12345"), *(Folder.Dir() + TEXT("Thumbs/img1.jpg"))));
	auto Record = Package(TEXT("p1"), TEXT("P"), EModelCategory::ePURCHASED);
	Record->ImageID = TEXT("img1");
	Record->Date = TEXT("2024.01.01-00.00.00");
	// "Empty" here is a literal text, not an empty string. A record stored with it reads back with
	// its Date as the resource date.
	Record->ResourceUpdatedDate = TEXT("Empty");
	// An end date in the past does not hide the package from GetVRPackage; the row stays readable
	// until DeleteExpiredPackages runs.
	Record->ExpirationDate = FDateTime::UtcNow() - FTimespan::FromDays(1);
	Record->Resources.Add(TEXT("vrsim"), FVRPackageResourcesData());
	Record->Resources.Add(TEXT("360sim"), FVRPackageResourcesData());
	ASSERT_TRUE(Db.AddVRItem(Record, true));
	ASSERT_TRUE(Db.SetIsOfflineEnabled(TEXT("p1"), true));
	// The record now says offline is off while the row says on. Storing it again must keep the
	// row's flag, so that refreshing the metadata does not undo the user's choice.
	Record->bIsOffline = false;
	ASSERT_TRUE(Db.AddVRItem(Record, true));
	TSharedPtr<FVRPackageMetaData> Found;
	ASSERT_TRUE(Db.GetVRPackage(TEXT("p1"), Found, EModelCategory::ePURCHASED, FString()));
	EXPECT_TRUE(Found->bIsOffline);
	EXPECT_EQ(Found->ResourceUpdatedDate, TEXT("2024.01.01-00.00.00"));
	// Compared as text because FDateTime::ToString ends at whole seconds; the fraction in the
	// original UtcNow value would make a direct comparison differ.
	EXPECT_EQ(Found->ExpirationDate.ToString(), Record->ExpirationDate.ToString());
	FString Kind;
	ASSERT_TRUE(Db.Has_360sim(TEXT("p1"), Kind));
	// With both a vrsim and a 360sim resource in the record, the stored kind is "SM". The explicit
	// update that follows replaces it.
	EXPECT_EQ(Kind, TEXT("SM"));
	EXPECT_TRUE(Db.Update_Item_Has_360sim(TEXT("p1"), TEXT("vrsim")));
	ASSERT_TRUE(Db.Has_360sim(TEXT("p1"), Kind));
	EXPECT_EQ(Kind, TEXT("vrsim"));
	EXPECT_FALSE(Db.Has_360sim(TEXT("nope"), Kind));
	FString Type, Url;
	int32 Size = 0;
	ASSERT_TRUE(Db.GetThumb(TEXT("img1"), Type, Url, Size));
	EXPECT_EQ(Type, TEXT("jpg"));
	EXPECT_EQ(Size, 5);
	// A duplicate tag stores the row but reports false, keeping the tag once.
	Record->Tags = {TEXT("a"), TEXT("a")};
	// The false result covers the tags alone and must not be read as "nothing stored": the item
	// and the first "a" are there afterwards.
	EXPECT_FALSE(Db.AddVRItem(Record, false));
	TArray<FString> Tags;
	ASSERT_TRUE(Db.GetItemTags(TEXT("p1"), Tags));
	EXPECT_EQ(Tags, TArray<FString>({TEXT("a")}));

	// The purchase has expired: the user's rows go, the record is reported.
	TArray<TSharedPtr<FVRPackageMetaData>> Expired;
	EXPECT_TRUE(Db.DeleteExpiredPackages(Expired));
	// ASSERT guards the count because exactly one record must be reported for the single expired
	// purchase.
	ASSERT_EQ(Expired.Num(), 1);
	EXPECT_FALSE(Db.GetVRPackage(TEXT("p1"), Found, EModelCategory::eNONE, FString()));

	TArray<FString> Cloud;
	// The table holds no content after the purge, and an empty result is reported as false.
	EXPECT_FALSE(Db.GetAllCloudItemGuids(Cloud, EModelCategory::eNONE));
	auto CloudItem = Package(TEXT("c1"), TEXT("C"), EModelCategory::eUSER);
	CloudItem->Status = 3;
	ASSERT_TRUE(Db.AddVRItem(CloudItem, false));
	ASSERT_TRUE(Db.GetAllCloudItemGuids(Cloud, EModelCategory::eUSER));
	EXPECT_EQ(Cloud, TArray<FString>({TEXT("c1")}));
	// The category filters here too: c1 is stored as a User item, so asking for shared items finds
	// none.
	EXPECT_FALSE(Db.GetAllCloudItemGuids(Cloud, EModelCategory::eSHARED));
}

// Shows when the permission in the record counts. User items are stored with 1 even if the record
// says false, shared items follow the record, and Store and Purchased items are stored with 0 even
// if the record says true.
TEST_F(SettingsDatabaseTables, PermissionFollowsTheCategory)
{
	SignIn(TEXT("u1"));
	struct FCase
	{
		const TCHAR* Guid;
		EModelCategory Category;
		bool bRecordPermission;
		// Expected has_permission column, as int64 to match what Count returns.
		int64 Stored;
	};
	const FCase Cases[] = {
		{TEXT("own"), EModelCategory::eUSER, false, 1},
		{TEXT("granted"), EModelCategory::eSHARED, true, 1},
		{TEXT("refused"), EModelCategory::eSHARED, false, 0},
		{TEXT("store"), EModelCategory::eSTORE, true, 0},
		{TEXT("bought"), EModelCategory::ePURCHASED, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		auto Record = Package(Case.Guid, Case.Guid, Case.Category);
		Record->bHasPermission = Case.bRecordPermission;
		ASSERT_TRUE(Db.AddVRItem(Record, false));
		// The cases have different guids, so the query meets one row per case. A row that was not
		// stored would show up as -1 rather than pass for 0.
		EXPECT_EQ(Count(*FString::Printf(TEXT("SELECT has_permission FROM content WHERE guid = '%s'"), Case.Guid)), Case.Stored) << TCHAR_TO_UTF8(Case.Guid);
	}
}

// Deleting and purging follow different ownership rules. A delete takes the public row and those
// of the signed-in user, while the purge takes expired rows of several users and spares the public
// one.
TEST_F(SettingsDatabaseTables, DeletionAndPurgeKeepOtherOwnersRows)
{
	SignIn(TEXT("u1"));
	// One package under the public owner, the signed-in user (two categories) and another user.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, type, lesson_guid) VALUES ")
		TEXT("('p', 'P', 'Vornic', '-1', 2, ''), ('p', 'P', 'User', 'u1', 2, ''), ('p', 'P', 'Shared', 'u1', 2, 'L'), ('p', 'P', 'User', 'u2', 2, '')")));
	EXPECT_TRUE(Db.DeleteVRPackage(TEXT("p"), EModelCategory::eNONE));
	// Of four rows, three go: the public one and both of u1, whatever their category or lesson.
	// The next check shows that the remaining row is the one of u2; the total alone would not.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'p'")), 1);
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'p' AND ref_user = 'u2'")), 1);

	// Purchases: a past end removes every row but the public one; a future end keeps the rows; a
	// purchase stored without an end counts as expired.
	const FString Past = (FDateTime::UtcNow() - FTimespan::FromHours(1)).ToString();
	// Both dates are written in the text form of FDateTime::ToString. The margins of an hour and
	// thirty days keep the outcome independent of how long the test runs.
	const FString Future = (FDateTime::UtcNow() + FTimespan::FromDays(30)).ToString();
	ASSERT_TRUE(Db.Execute(*FString::Printf(TEXT("INSERT INTO content (guid, title, category, ref_user, type, expiration_date) VALUES ")
		TEXT("('old', 'Old', 'Purchased', 'u1', 2, '%s'), ('old', 'Old', 'Purchased', 'u2', 2, '%s'), ('old', 'Old', 'Purchased', '-1', 2, '%s'), ")
		TEXT("('new', 'New', 'Purchased', 'u1', 2, '%s')"), *Past, *Past, *Past, *Future)));
	// The record's ExpirationDate is left untouched, which is the case of a purchase without an
	// end.
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("never"), TEXT("Never"), EModelCategory::ePURCHASED), false));
	TArray<TSharedPtr<FVRPackageMetaData>> Expired;
	EXPECT_TRUE(Db.DeleteExpiredPackages(Expired));
	TArray<FString> Ids;
	for (const auto& Record : Expired)
	{
		Ids.Add(Record->Guid);
	}
	// Sorted because this test makes no claim about the order in which expired packages are
	// reported.
	Ids.Sort();
	// 'old' is reported once although the rows of u1 and u2 were both removed, so the caller gets
	// one entry per package, not per row.
	EXPECT_EQ(Ids, TArray<FString>({TEXT("never"), TEXT("old")}));
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'old'")), 1);
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'old' AND ref_user = '-1'")), 1);
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'new'")), 1);
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE guid = 'never'")), 0);
}

// Rows fall into two groups: type 2 first, then the other types mixed together, and the requested
// order applies inside each group. The rows name no owner and are still listed with nobody signed
// in.
TEST_F(SettingsDatabaseTables, ListingOrdersPackagesFirstAndFallsBackOnUnknownValues)
{
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, type, created_date) VALUES ")
		TEXT("('b', 'beta', 'Vornic', 2, '2024.02'), ('A', 'Alpha', 'Vornic', 2, '2024.03'), ('c', 'Gamma', 'Vornic', 1, '2024.01'), ")
		TEXT("('l', 'Lesson', 'Vornic', 4, '2023.01')")));
	struct FCase
	{
		EOrderType Order;
		ESearchType Type;
		TArray<FString> Titles;
	};
	// Title descending shows the grouping: beta, Alpha, then Lesson, Gamma, where a plain sort
	// would begin with Lesson. Date ascending likewise puts beta (2024.02) before Lesson
	// (2023.01). Order 7 and type 9 lie outside the values used elsewhere here and give the
	// unfiltered list that title ascending and date descending both produce.
	const FCase Cases[] = {
		{EOrderType::eTitleAscending, ESearchType::eAll, {TEXT("Alpha"), TEXT("beta"), TEXT("Gamma"), TEXT("Lesson")}},
		{EOrderType::eTitleDescending, ESearchType::eAll, {TEXT("beta"), TEXT("Alpha"), TEXT("Lesson"), TEXT("Gamma")}},
		{EOrderType::eDateAscending, ESearchType::eAll, {TEXT("beta"), TEXT("Alpha"), TEXT("Lesson"), TEXT("Gamma")}},
		{EOrderType::eDateDescending, ESearchType::eAll, {TEXT("Alpha"), TEXT("beta"), TEXT("Gamma"), TEXT("Lesson")}},
		{static_cast<EOrderType>(7), static_cast<ESearchType>(9), {TEXT("Alpha"), TEXT("beta"), TEXT("Gamma"), TEXT("Lesson")}},
		{EOrderType::eTitleAscending, ESearchType::eLesson, {TEXT("Lesson")}},
		{EOrderType::eTitleAscending, ESearchType::eExactPackage, {TEXT("Alpha"), TEXT("beta")}},
	};
	for (const FCase& Case : Cases)
	{
		// The two numbers printed on failure identify the case, since the entries have no names.
		EXPECT_EQ(ListTitles(FString(), Case.Type, Case.Order), Case.Titles) << static_cast<int32>(Case.Order) << " " << static_cast<int32>(Case.Type);
	}
}

TEST_F(SettingsDatabaseTables, CatalogsTagsThumbsAndCatalogDeletion)
{
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("A"), TEXT("Catalog A"), EModelCategory::eVORNIC_MODELS, 1), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("B"), TEXT("Catalog B"), EModelCategory::eVORNIC_MODELS, 1), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("C"), TEXT("Catalog C"), EModelCategory::eVORNIC_MODELS, 1), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("z"), TEXT("Zebra"), EModelCategory::eVORNIC_MODELS), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("a"), TEXT("apple"), EModelCategory::eVORNIC_MODELS), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("shared"), TEXT("shared child"), EModelCategory::eVORNIC_MODELS), false));
	// Builds the graph for the whole test: A holds z, a and B, while B holds shared and, in turn,
	// A. The guids "A" and "a" are different items and the database keeps them apart by case.
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("A"), {{TEXT("z"), TEXT("")}, {TEXT("a"), TEXT("")}, {TEXT("B"), TEXT("")}}));
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("B"), {{TEXT("shared"), TEXT("")}, {TEXT("A"), TEXT("")}}));
	// Linking z a second time succeeds and must not remove the links A already has; the listing
	// below still shows three items.
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("A"), {{TEXT("z"), TEXT("")}}));

	TMap<FString, FString> Items;
	ASSERT_TRUE(Db.GetCatalogItems(TEXT("A"), Items, EOrderType::eTitleAscending, FString(), EModelCategory::eNONE));
	TArray<FString> Keys;
	Items.GetKeys(Keys);
	// Just the direct children appear; "shared" sits in B and is not pulled up. Zebra precedes
	// apple, as in a case-sensitive comparison where Z (90) is lower than a (97). Catalog B
	// follows the packages.
	EXPECT_EQ(Keys, TArray<FString>({TEXT("z"), TEXT("a"), TEXT("B")}));
	Items.Reset();
	ASSERT_TRUE(Db.GetCatalogItems(TEXT("A"), Items, static_cast<EOrderType>(9), FString(), EModelCategory::eNONE));
	Items.GetKeys(Keys);
	// An order value outside the enum sorts apple before Zebra instead, while the catalog still
	// comes last.
	EXPECT_EQ(Keys, TArray<FString>({TEXT("a"), TEXT("z"), TEXT("B")}));
	Items.Reset();
	// The children of A are all Vornic items, so the User filter leaves nothing and the call
	// reports false.
	EXPECT_FALSE(Db.GetCatalogItems(TEXT("A"), Items, EOrderType::eTitleAscending, FString(), EModelCategory::eUSER));

	// A cycle (A holds B, B holds A) ends; a link from an unrelated catalog is reported.
	TArray<FString> Outside;
	// "shared" is held by B alone, and B is reachable from A, so no outside holder exists and the
	// answer is false. The walk has to remember visited catalogs, or A and B would lead to each
	// other without end.
	EXPECT_FALSE(Db.GetItemsNotInCatalog(TEXT("shared"), TEXT("A"), Outside));
	// Replaces the item's links by B and C. C is not below A, which makes it the one outside
	// holder.
	ASSERT_TRUE(Db.AddItemCatalogs(TEXT("shared"), {TEXT("B"), TEXT("C")}));
	EXPECT_TRUE(Db.GetItemsNotInCatalog(TEXT("shared"), TEXT("A"), Outside));
	EXPECT_EQ(Outside, TArray<FString>({TEXT("C")}));
	TArray<FString> Catalogs;
	ASSERT_TRUE(Db.GetItemCatalogs(TEXT("shared"), Catalogs));
	EXPECT_EQ(Catalogs.Num(), 2);

	// Deleting A removes its children that no outside catalog holds; "shared" stays with its link to C.
	EXPECT_FALSE(Db.DeleteVRPackage(TEXT("missing"), EModelCategory::eNONE));
	EXPECT_TRUE(Db.DeleteVRPackage(TEXT("A"), EModelCategory::eNONE));
	TSharedPtr<FVRPackageMetaData> Found;
	EXPECT_FALSE(Db.GetVRPackage(TEXT("z"), Found, EModelCategory::eNONE, FString()));
	EXPECT_FALSE(Db.GetVRPackage(TEXT("a"), Found, EModelCategory::eNONE, FString()));
	EXPECT_TRUE(Db.GetVRPackage(TEXT("shared"), Found, EModelCategory::eNONE, FString()));
	Catalogs.Reset();
	ASSERT_TRUE(Db.GetItemCatalogs(TEXT("shared"), Catalogs));
	EXPECT_TRUE(Catalogs.Contains(TEXT("C")));
	// An empty list is a valid replacement and clears the item's links, so the lookup after it
	// finds none.
	EXPECT_TRUE(Db.AddItemCatalogs(TEXT("shared"), {}));
	// The assignment inside the argument empties the array first and then passes the same array by
	// reference.
	EXPECT_FALSE(Db.GetItemCatalogs(TEXT("shared"), Catalogs = {}));

	// Thumbs without a size read size 0; tags replace the old ones.
	ASSERT_TRUE(Db.AddThumb(TEXT("/some/dir/abc.jpg"), FString(), -1));
	// Placeholder values that the read must overwrite; otherwise an output left untouched could
	// look like an empty URL or a size of 0.
	FString Type(TEXT("?")), Url(TEXT("?"));
	int32 Size = 7;
	// The thumb is looked up by file name without folder and extension: "/some/dir/abc.jpg" is
	// stored under "abc" with type "jpg".
	ASSERT_TRUE(Db.GetThumb(TEXT("abc"), Type, Url, Size));
	EXPECT_EQ(Type, TEXT("jpg"));
	EXPECT_TRUE(Url.IsEmpty());
	EXPECT_EQ(Size, 0);
	EXPECT_FALSE(Db.GetThumb(TEXT("none"), Type, Url, Size));
	// No content row exists for "i", so tags can be stored before, or without, the item itself.
	ASSERT_TRUE(Db.AddTags(TEXT("i"), {TEXT("x"), TEXT("y")}));
	ASSERT_TRUE(Db.AddTags(TEXT("i"), {TEXT("q")}));
	TArray<FString> Tags;
	ASSERT_TRUE(Db.GetItemTags(TEXT("i"), Tags));
	EXPECT_EQ(Tags, TArray<FString>({TEXT("q")}));
	EXPECT_FALSE(Db.GetItemTags(TEXT("other"), Tags));
}

// A catalog link and the item it points to are separate rows. Links to unseen items stay stored,
// and visibility is decided when the catalog is read, from the owner and category of the item's
// content rows.
TEST_F(SettingsDatabaseTables, CatalogContentsFollowOwnersCategoriesAndLessons)
{
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, type) VALUES ")
		TEXT("('pub', 'Public', 'Vornic', '-1', 2), ('mine', 'Mine', 'User', 'u1', 2), ('les', 'Lesson', 'Vornic', '-1', 4)")));
	// The catalog K has no content row of its own; links can be written without one. 'mine' is
	// linked before its owner signs in.
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("K"), {{TEXT("pub"), TEXT("")}, {TEXT("mine"), TEXT("")}}));
	// Links the catalog holds stay; the same link again changes nothing; one item for two lessons.
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("K"), {{TEXT("pub"), TEXT("")}, {TEXT("les"), TEXT("L1")}}));
	ASSERT_TRUE(Db.AddCatalogItems(TEXT("K"), {{TEXT("les"), TEXT("L2")}}));
	// Four links: pub, mine, les for L1 and les for L2. The repeated pub link adds none, and the
	// lesson is part of what makes a link distinct.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM catalog_items WHERE catalog_guid = 'K'")), 4);

	// Returns the item guids sorted, so the checks do not depend on listing order. The map is
	// keyed by item, so 'les' appears once although two links lead to it.
	auto Listed = [this](EModelCategory Category)
	{
		TMap<FString, FString> Items;
		Db.GetCatalogItems(TEXT("K"), Items, EOrderType::eTitleAscending, FString(), Category);
		TArray<FString> Keys;
		Items.GetKeys(Keys);
		Keys.Sort();
		return Keys;
	};
	// Nobody signed in: only items with a public row.
	EXPECT_EQ(Listed(EModelCategory::eNONE), TArray<FString>({TEXT("les"), TEXT("pub")}));
	SignIn(TEXT("u1"));
	// The link to 'mine' was there before; signing in as u1 is what makes it visible.
	EXPECT_EQ(Listed(EModelCategory::eNONE), TArray<FString>({TEXT("les"), TEXT("mine"), TEXT("pub")}));
	EXPECT_EQ(Listed(EModelCategory::eUSER), TArray<FString>({TEXT("mine")}));
	TArray<FString> Catalogs;
	ASSERT_TRUE(Db.GetItemCatalogs(TEXT("les"), Catalogs));
	// Links are reported without merging, so K appears once for L1 and once for L2. A caller that
	// wants distinct catalogs has to remove duplicates.
	EXPECT_EQ(Catalogs, TArray<FString>({TEXT("K"), TEXT("K")}));

	// Replacing an item's catalogs leaves exactly the new ones, without lessons.
	ASSERT_TRUE(Db.AddItemCatalogs(TEXT("les"), {TEXT("X"), TEXT("Y")}));
	// The total for the item is checked first: 2 proves that both K links are gone. The next count
	// proves that the two left are X and Y with no lesson.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM catalog_items WHERE item_guid = 'les'")), 2);
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM catalog_items WHERE item_guid = 'les' AND lesson_guid = '' AND catalog_guid IN ('X', 'Y')")), 2);

	// A thumb recorded again without a size loses the size it had.
	ASSERT_TRUE(Db.AddThumb(TEXT("http://host/t/img.png"), TEXT("http://host/t/img.png"), 42));
	// A full URL and a bare file name both reduce to the guid "img", so this call overwrites the
	// first thumb, URL included, instead of adding a second one.
	ASSERT_TRUE(Db.AddThumb(TEXT("img.png"), FString(), -1));
	FString Type, Url(TEXT("?"));
	int32 Size = 7;
	ASSERT_TRUE(Db.GetThumb(TEXT("img"), Type, Url, Size));
	EXPECT_EQ(Type, TEXT("png"));
	EXPECT_TRUE(Url.IsEmpty());
	EXPECT_EQ(Size, 0);
}

// Reading does not create the settings row; the first write does. Until then getters with an
// output report false and leave it unchanged.
TEST_F(SettingsDatabaseTables, SettingsRowIsCreatedLazilyAndResetByAll)
{
	FRunSettings Settings;
	int32 Splat = -1;
	EXPECT_FALSE(Db.Get_Settings(Settings));
	EXPECT_FALSE(Db.GetVRWalkEnabled());
	EXPECT_FALSE(Db.GetSplatQuality(Splat));
	EXPECT_EQ(Splat, -1);
	ASSERT_TRUE(Db.UpdateVRWalk(true));
	EXPECT_TRUE(Db.GetVRWalkEnabled());
	ASSERT_TRUE(Db.GetSplatQuality(Splat));
	// Now -1 is the column's value, not the leftover start value: the getter returned true.
	// Quality, started at 0 below, shows the same default more plainly.
	EXPECT_EQ(Splat, -1);
	int32 Quality = 0;
	ASSERT_TRUE(Db.GetGraphicsSettings(Quality));
	EXPECT_EQ(Quality, -1);
	ASSERT_TRUE(Db.Get_Settings(Settings));
	EXPECT_EQ(Settings.first_run, 1);

	EXPECT_TRUE(Db.UpdateSettings(TEXT("1"), TEXT("show_steam_warning")));
	// Quotes and the semicolon must come back unchanged, which requires the value to be handled as
	// data and not as part of the statement.
	EXPECT_TRUE(Db.UpdateSettings(TEXT("Mic \"Pro\"; DROP TABLE settings"), TEXT("default_mic")));
	// A column name cannot be a bound parameter in SQL, so the name has to be matched against
	// known columns before it goes into a statement. An unknown name, with or without further SQL
	// behind it, is refused.
	EXPECT_FALSE(Db.UpdateSettings(TEXT("1"), TEXT("no_such_column")));
	EXPECT_FALSE(Db.UpdateSettings(TEXT("1"), TEXT("recent = 1; --")));
	ASSERT_TRUE(Db.Get_Settings(Settings));
	EXPECT_EQ(Settings.show_steam_warning, 1);
	EXPECT_EQ(Settings.default_mic, TEXT("Mic \"Pro\"; DROP TABLE settings"));
	ASSERT_TRUE(Db.UpdateSplatQuality(2));
	ASSERT_TRUE(Db.UpdateMobileShadowSettings(3));
	ASSERT_TRUE(Db.UpdateShowFPS(true));
	ASSERT_TRUE(Db.UpdateTouchscreen(true));
	ASSERT_TRUE(Db.SetLastUpdate(TEXT("2025-01-01")));
	int32 Shadow = 0;
	ASSERT_TRUE(Db.GetMobileShadowSettings(Shadow));
	EXPECT_EQ(Shadow, 3);
	EXPECT_TRUE(Db.GetShowFPS());
	EXPECT_TRUE(Db.GetTouchscreenEnabled());
	// The setters take a bool, so a 2 has to be written by hand. The getter treats it as off,
	// which means that not every non-zero value counts as on.
	ASSERT_TRUE(Db.Execute(TEXT("UPDATE settings SET vr_walk = 2")));
	EXPECT_FALSE(Db.GetVRWalkEnabled());

	EXPECT_TRUE(Db.UpdateSettings(TEXT("0"), TEXT("all")));
	// A new struct, so texts read earlier into Settings cannot hide a column that the reset failed
	// to clear.
	FRunSettings After;
	ASSERT_TRUE(Db.Get_Settings(After));
	EXPECT_EQ(After.first_run, 1);
	EXPECT_TRUE(After.default_mic.IsEmpty());
	EXPECT_TRUE(After.last_update.IsEmpty());
	EXPECT_FALSE(Db.GetShowFPS());
	ASSERT_TRUE(Db.GetSplatQuality(Splat));
	EXPECT_EQ(Splat, -1);
	int64 Rows = 0;
	Db.Execute(TEXT("SELECT count(*) FROM settings"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, Rows);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	// The reset leaves one row behind, not an empty table and not a second row beside the old one.
	EXPECT_EQ(Rows, 1);
}

TEST_F(SettingsDatabaseTables, SettingsWritesMakeOneRowAndReachEveryRow)
{
	// A named column written to an empty table makes the one row.
	ASSERT_TRUE(Db.UpdateSettings(TEXT("de"), TEXT("ui_language")));
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM settings")), 1);
	// The write filled in the named column, and first_run came from the new row's default.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM settings WHERE ui_language = 'de' AND first_run = 1")), 1);

	// The reset puts its value into the seven portal columns.
	ASSERT_TRUE(Db.UpdateSettings(TEXT("5"), TEXT("ALL")));
	FRunSettings Settings;
	ASSERT_TRUE(Db.Get_Settings(Settings));
	// These seven take the value given to the reset, here 5. The other columns checked return to
	// their defaults: first_run is 1 again, not 5, and ui_language is empty. The word is accepted
	// as "all", "All" and "ALL".
	const int32 Portal[] = {Settings.add_model, Settings.contacts, Settings.recent, Settings.shared, Settings.public_models,
		Settings.selected_item, Settings.import_models};
	for (int32 Value : Portal)
	{
		EXPECT_EQ(Value, 5);
	}
	EXPECT_EQ(Settings.first_run, 1);
	EXPECT_TRUE(Settings.ui_language.IsEmpty());

	// Writers change every row, typed and named alike.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO settings (recent) VALUES (9)")));
	// A second row now exists beside the one left by the reset. One typed and one named writer
	// follow, and the count of 2 requires both columns to be set in both rows.
	ASSERT_TRUE(Db.UpdateGraphicsSettings(3));
	ASSERT_TRUE(Db.UpdateSettings(TEXT("2"), TEXT("sort_order")));
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM settings WHERE quality_level = 3 AND sort_order = 2")), 2);
}

// Calls of several statements are one transaction each: when a statement fails, the rows are as they
// were before the call (not as far as it got), and the call reports the failure, also when the
// statement that failed was one whose result it does not otherwise consult.
TEST_F(SettingsDatabaseTables, ACallThatIsRolledBackReportsFailureAndLeavesTheRowsAsTheyWere)
{
	// Together with the version, link and tag stored next, this is the starting state that must
	// still be there after each refused call.
	ASSERT_TRUE(Db.UpdateSettings(TEXT("en"), TEXT("ui_language")));
	TSharedPtr<FVersionInfo> Old = MakeShared<FVersionInfo>();
	Old->Guid = TEXT("old");
	Old->ItemGuid = TEXT("item");
	ASSERT_TRUE(Db.AddVersion(Old));
	ASSERT_TRUE(Db.AddItemCatalogs(TEXT("item"), {TEXT("cat-old")}));
	ASSERT_TRUE(Db.AddTags(TEXT("item"), {TEXT("red")}));
	auto Version = [](const TCHAR* Guid) {
		TSharedPtr<FVersionInfo> V = MakeShared<FVersionInfo>();
		V->Guid = Guid;
		V->ItemGuid = TEXT("item");
		return V;
	};
	// Makes a chosen statement fail on demand. ABORT undoes just the failing statement and leaves
	// an open transaction running, so undoing the earlier statements is up to the manager. The
	// trigger name is fixed, so one must be dropped before the next is created.
	const auto Refuse = [this](const TCHAR* Trigger) {
		return Db.Execute(*FString::Printf(TEXT("CREATE TEMP TRIGGER refused %s BEGIN SELECT RAISE(ABORT, 'refused'); END"), Trigger));
	};
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Trigger;
		TFunction<bool()> Call;
	};
	// The failure is placed at different depths. In the third case the old version is removed and
	// "new" is stored before "bad" is refused, so a missing rollback would show "new" instead of
	// "old". The lambdas capture by reference and run within this function, while Version still
	// exists.
	const FCase Cases[] = {
		{TEXT("reset of the settings row"), TEXT("BEFORE DELETE ON settings"), [&] { return Db.UpdateSettings(TEXT("0"), TEXT("All")); }},
		{TEXT("versions whose delete fails"), TEXT("BEFORE DELETE ON item_version"), [&] { return Db.ReplaceItemVersions(TEXT("item"), {Version(TEXT("new"))}); }},
		{TEXT("versions whose second store fails"), TEXT("BEFORE INSERT ON item_version WHEN NEW.guid = 'bad'"),
			[&] { return Db.ReplaceItemVersions(TEXT("item"), {Version(TEXT("new")), Version(TEXT("bad"))}); }},
		{TEXT("catalogs whose delete fails"), TEXT("BEFORE DELETE ON catalog_items"), [&] { return Db.AddItemCatalogs(TEXT("item"), {TEXT("cat-new")}); }},
		{TEXT("catalog items whose second link fails"), TEXT("BEFORE INSERT ON catalog_items WHEN NEW.item_guid = 'bad'"),
			[&] { return Db.AddCatalogItems(TEXT("cat-old"), {{TEXT("fine"), TEXT("")}, {TEXT("bad"), TEXT("")}}); }},
	};
	for (const FCase& Case : Cases)
	{
		// Adds the case name to failures reported inside the loop, where the same checks run for
		// five cases.
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		ASSERT_TRUE(Refuse(Case.Trigger));
		EXPECT_FALSE(Case.Call());
		// Dropped before the next round, both because the name is reused and because a leftover
		// trigger would make later calls fail for the wrong reason.
		ASSERT_TRUE(Db.Execute(TEXT("DROP TRIGGER refused")));
		// The checks cover the three tables in each round, so a call that damaged rows other than
		// its own would be noticed too.
		EXPECT_EQ(Count(TEXT("SELECT count(*) FROM settings WHERE ui_language = 'en'")), 1);
		EXPECT_EQ(Count(TEXT("SELECT count(*) FROM item_version")), 1);
		EXPECT_EQ(Count(TEXT("SELECT count(*) FROM item_version WHERE guid = 'old'")), 1);
		EXPECT_EQ(Count(TEXT("SELECT count(*) FROM catalog_items")), 1);
		EXPECT_EQ(Count(TEXT("SELECT count(*) FROM catalog_items WHERE catalog_guid = 'cat-old' AND item_guid = 'item'")), 1);
	}
	// A tag listed twice fails its insert: the item keeps its old tags.
	EXPECT_FALSE(Db.AddTags(TEXT("item"), {TEXT("blue"), TEXT("blue")}));
	TArray<FString> Tags;
	ASSERT_TRUE(Db.GetItemTags(TEXT("item"), Tags));
	EXPECT_EQ(Tags, TArray<FString>({TEXT("red")}));
}

// Two states are kept apart here: signed in, which ends at shutdown, and remembered (IsActive),
// which lets the account row outlive it. AddUser signs in without making the account remembered.
TEST_F(SettingsDatabaseTables, UsersAndShutdownRule)
{
	FString Guid(TEXT("keep"));
	EXPECT_FALSE(Db.GetActiveUser(Guid, false));
	EXPECT_EQ(Guid, TEXT("keep"));
	// Signing out with no account stored counts as success.
	EXPECT_TRUE(Db.LogOutUser());
	TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
	Info->Guid = TEXT("U1");
	Info->Name = TEXT("The \"Boss\"");
	Info->Password = TEXT("ENC");
	Info->DeviceId = TEXT("DEV");
	ASSERT_TRUE(Db.AddUser(Info));
	// With true the call accepts just a remembered account. This one was stored with IsActive
	// unset, so it is found by the call with false and not by this one.
	EXPECT_FALSE(Db.GetActiveUser(Guid, true));
	ASSERT_TRUE(Db.GetActiveUser(Guid, false));
	EXPECT_EQ(Guid, TEXT("U1"));
	ASSERT_TRUE(Db.GetLoggedInUser(Guid));
	TSharedPtr<FUserInfo> Read = MakeShared<FUserInfo>();
	ASSERT_TRUE(Db.GetUserInfo(TEXT("U1"), Read));
	EXPECT_EQ(Read->Name, TEXT("The \"Boss\""));
	EXPECT_EQ(Read->Password, TEXT("ENC"));
	EXPECT_TRUE(Read->RefOrg.IsEmpty());
	// The guid is matched by case: the account is "U1", so "u1" finds nothing.
	EXPECT_FALSE(Db.GetUserInfo(TEXT("u1"), Read));
	TSharedPtr<FUserInfo> Null;
	// The caller must supply the record to fill; a null pointer gives false even though the
	// account exists.
	EXPECT_FALSE(Db.GetUserInfo(TEXT("U1"), Null));
	ASSERT_TRUE(Db.SetUserOrg(TEXT("org7")));
	ASSERT_TRUE(Db.GetUserInfo(TEXT("U1"), Read));
	EXPECT_EQ(Read->RefOrg, TEXT("org7"));
	// An unknown guid matches no row, which is no error, and the stored account stays signed in.
	// The empty guid used next addresses the stored account whatever its guid is.
	EXPECT_TRUE(Db.ToggleActiveUser(TEXT("nobody"), false));
	ASSERT_TRUE(Db.GetLoggedInUser(Guid));
	EXPECT_TRUE(Db.ToggleActiveUser(FString(), false));
	EXPECT_FALSE(Db.GetLoggedInUser(Guid));

	// At shutdown, rows without a remembered account are removed.
	Db.Shutdown();
	// The same manager object can be opened again after Shutdown, here on the same folder, so the
	// rows it finds are those the shutdown left.
	Db.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Db.IsDBInitialized());
	EXPECT_FALSE(Db.GetActiveUser(Guid, false));
	// A remembered account stays, signed out.
	Info->IsActive = 1;
	ASSERT_TRUE(Db.AddUser(Info));
	Db.Shutdown();
	Db.InitWithDirectory(Folder.Dir());
	// The mirror image of the first restart: the row survives because IsActive was 1, yet the
	// signed-in state was cleared.
	EXPECT_TRUE(Db.GetActiveUser(Guid, true));
	EXPECT_FALSE(Db.GetLoggedInUser(Guid));
}

TEST_F(SettingsDatabaseTables, StoredAccountReplacesTheOldOneAndOfflineMarksEveryRow)
{
	SignIn(TEXT("first"));
	TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
	Info->Guid = TEXT("second");
	Info->Name = TEXT("N");
	Info->Email = TEXT("e@x");
	Info->About = TEXT("about");
	Info->ThumbGuid = TEXT("th");
	Info->IsPaired = 1;
	Info->DeviceId = TEXT("DEV");
	ASSERT_TRUE(Db.AddUser(Info));
	// There is at most one stored account after AddUser: "second" took the place of "first"
	// instead of joining it.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM user")), 1);
	TSharedPtr<FUserInfo> Read = MakeShared<FUserInfo>();
	ASSERT_TRUE(Db.GetUserInfo(TEXT("second"), Read));
	// Joining the four fields checks them at once: "e@x", "about", "th" and "DEV". Swapped columns
	// would change the joined text.
	EXPECT_EQ(Read->Email + Read->About + Read->ThumbGuid + Read->DeviceId, TEXT("e@xaboutthDEV"));
	EXPECT_EQ(Read->IsPaired, 1);
	EXPECT_EQ(Read->IsActive, 0);
	ASSERT_TRUE(Db.ToggleActiveUser(TEXT("second"), false));
	FString Guid;
	EXPECT_FALSE(Db.GetLoggedInUser(Guid));
	ASSERT_TRUE(Db.ToggleActiveUser(TEXT("second"), true));
	ASSERT_TRUE(Db.GetLoggedInUser(Guid));
	EXPECT_EQ(Guid, TEXT("second"));

	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, lesson_guid) VALUES ")
		TEXT("('p', 'P', 'User', 'second', ''), ('p', 'P', 'Shared', 'other', 'L'), ('q', 'Q', 'User', 'second', '')")));
	ASSERT_TRUE(Db.SetIsOfflineEnabled(TEXT("p"), true));
	// Both rows of 'p' are marked, although one belongs to another user: the flag is set by guid,
	// not by owner.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM content WHERE is_offline = 1")), 2);
	EXPECT_EQ(Count(TEXT("SELECT is_offline FROM content WHERE guid = 'q'")), 0);
	// Marking an item without rows is reported as success, so true does not prove that the item
	// exists.
	EXPECT_TRUE(Db.SetIsOfflineEnabled(TEXT("none"), true));
}

TEST_F(SettingsDatabaseTables, VersionsAreUpsertedListedInOrderAndDeletedWithTheirFolder)
{
	auto Version = [](const TCHAR* Guid, const TCHAR* Item, const TCHAR* Url)
	{
		TSharedPtr<FVersionInfo> V = MakeShared<FVersionInfo>();
		V->Guid = Guid;
		V->EditorName = TEXT("ed");
		V->ItemGuid = Item;
		V->Url = Url;
		return V;
	};
	// The null entry is skipped and does not fail the call. "zz" is stored before "aa", so the
	// listing can show storage order rather than guid order.
	ASSERT_TRUE(Db.ReplaceItemVersions(TEXT("item"), {Version(TEXT("zz"), TEXT("item"), TEXT("u1")), nullptr, Version(TEXT("aa"), TEXT("item"), TEXT("u2"))}));
	TSharedPtr<FVersionInfo> Changed = Version(TEXT("zz"), TEXT("item"), TEXT("u3"));
	Changed->bIsSaved = true;
	// The guid already exists, so the row is updated. It keeps its place in front of "aa" and
	// takes the new URL and saved flag.
	ASSERT_TRUE(Db.AddVersion(Changed));
	TArray<TSharedPtr<FVersionInfo>> Listed;
	ASSERT_TRUE(Db.GetItemVersions(TEXT("item"), Listed));
	ASSERT_EQ(Listed.Num(), 2);
	EXPECT_EQ(Listed[0]->Guid, TEXT("zz"));
	EXPECT_EQ(Listed[0]->Url, TEXT("u3"));
	EXPECT_TRUE(Listed[0]->bIsSaved);
	TSharedPtr<FVersionInfo> One = MakeShared<FVersionInfo>();
	EXPECT_FALSE(Db.GetVersion(TEXT("none"), One));
	ASSERT_TRUE(Db.GetVersion(TEXT("aa"), One));
	EXPECT_EQ(One->Url, TEXT("u2"));

	TArray<FString> Guids;
	EXPECT_FALSE(Db.GetAllVersionGuids(Guids));
	TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
	Info->Guid = TEXT("owner");
	ASSERT_TRUE(Db.AddUser(Info));
	// Versions are found through the account's content rows. The versions are stored and an
	// account exists, but "item" has no content row until the next call.
	EXPECT_FALSE(Db.GetAllVersionGuids(Guids));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("item"), TEXT("I"), EModelCategory::eUSER), false));
	ASSERT_TRUE(Db.GetAllVersionGuids(Guids));
	EXPECT_EQ(Guids.Num(), 2);

	const FString VersionDir = Folder.Dir() + TEXT("Packages/zz");
	// The subfolder makes the version folder non-empty, so removing it needs a recursive delete.
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*(VersionDir + TEXT("/sub")), true));
	// Lies beside Packages, which is where "../outside" would lead when appended to the package
	// folder.
	const FString Outside = Folder.Dir() + TEXT("outside");
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*Outside, true));
	EXPECT_TRUE(Db.DeleteVersion(TEXT("zz")));
	EXPECT_FALSE(FPaths::DirectoryExists(VersionDir));
	// An identifier that would leave the package folder deletes no folder, only its row.
	EXPECT_TRUE(Db.DeleteVersion(TEXT("../outside")));
	EXPECT_TRUE(FPaths::DirectoryExists(Outside));
	// A blank identifier must not resolve to the package folder itself; the call still reports
	// success.
	EXPECT_TRUE(Db.DeleteVersion(TEXT("   ")));
	ASSERT_TRUE(Db.ReplaceItemVersions(TEXT("item"), {}));
	Listed.Reset();
	// Replacing with an empty list removed the item's versions, and a listing without rows reports
	// false.
	EXPECT_FALSE(Db.GetItemVersions(TEXT("item"), Listed));
}

TEST_F(SettingsDatabaseTables, VersionsOfTheStoredAccountsItems)
{
	SignIn(TEXT("acc"));
	// The stored account counts even when signed out and not remembered.
	ASSERT_TRUE(Db.ToggleActiveUser(FString(), false));
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user, lesson_guid) VALUES ")
		TEXT("('mine', 'M', 'User', 'acc', ''), ('mine', 'M', 'Shared', 'acc', 'L'), ('theirs', 'T', 'User', 'other', '')")));
	// Three versions, of which one counts: 'v-theirs' hangs on another user's item and 'v-lost' on
	// an item without a content row.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO item_version (guid, editor_name, ref_item_guid, url) VALUES ")
		TEXT("('v-mine', 'e', 'mine', 'u'), ('v-theirs', 'e', 'theirs', 'u'), ('v-lost', 'e', 'gone', 'u')")));
	TArray<FString> Guids;
	ASSERT_TRUE(Db.GetAllVersionGuids(Guids));
	// Once per content row of the account's item.
	EXPECT_EQ(Guids, TArray<FString>({TEXT("v-mine"), TEXT("v-mine")}));

	TArray<TSharedPtr<FVersionInfo>> Listed;
	ASSERT_TRUE(Db.GetItemVersions(TEXT("mine"), Listed));
	// The repeated call is deliberate. The listing appends to the array, so one version read twice
	// gives 2 entries, and callers that reuse an array have to reset it.
	ASSERT_TRUE(Db.GetItemVersions(TEXT("mine"), Listed));
	EXPECT_EQ(Listed.Num(), 2);
	// A version without a folder still loses its row.
	EXPECT_TRUE(Db.DeleteVersion(TEXT("v-mine")));
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM item_version WHERE guid = 'v-mine'")), 0);
	Guids.Reset();
	// Versions of other items are still in the table, but none belongs to the stored account.
	EXPECT_FALSE(Db.GetAllVersionGuids(Guids));
}

TEST_F(SettingsDatabaseTables, LessonsBrandingAnchorsKeysAndAttributes)
{
	int32 Remaining = -1;
	// Attempts are kept per account, so without one there is nowhere to store them and both calls
	// refuse.
	EXPECT_FALSE(Db.AddLessonAttempts(TEXT("L"), 3));
	EXPECT_FALSE(Db.GetLessonRemainingAttempts(TEXT("L"), Remaining));
	EXPECT_EQ(Remaining, -1);
	SignIn(TEXT("A"));
	ASSERT_TRUE(Db.AddLessonAttempts(TEXT("L"), 3));
	ASSERT_TRUE(Db.AddLessonAttempts(TEXT("L"), 2));
	ASSERT_TRUE(Db.GetLessonRemainingAttempts(TEXT("L"), Remaining));
	EXPECT_EQ(Remaining, 2);
	// The second store replaced the first: one row with the value 2, not two rows or a sum of 5.
	EXPECT_EQ(Count(TEXT("SELECT count(*) FROM lesson_attempts WHERE content_guid = 'L'")), 1);
	// A store whose insert fails keeps the value it would have replaced.
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TEMP TRIGGER refuse_99 BEFORE INSERT ON lesson_attempts WHEN NEW.remaining_attempts = 99 ")
		TEXT("BEGIN SELECT RAISE(ABORT, 'refused'); END")));
	EXPECT_FALSE(Db.AddLessonAttempts(TEXT("L"), 99));
	// Reset so that the 2 checked next has to come from the database and not from the earlier
	// read.
	Remaining = -1;
	ASSERT_TRUE(Db.GetLessonRemainingAttempts(TEXT("L"), Remaining));
	EXPECT_EQ(Remaining, 2);
	ASSERT_TRUE(Db.Execute(TEXT("DROP TRIGGER refuse_99")));
	SignIn(TEXT("B"));
	Remaining = -1;
	// The attempts stored for A do not carry over to B, although the lesson is the same.
	EXPECT_FALSE(Db.GetLessonRemainingAttempts(TEXT("L"), Remaining));

	FString Org(TEXT("k")), Exp(TEXT("k"));
	EXPECT_FALSE(Db.GetBrandingData(Org, Exp));
	EXPECT_EQ(Org, TEXT("k"));
	ASSERT_TRUE(Db.SetBrandingData(TEXT("o1"), TEXT("d1")));
	ASSERT_TRUE(Db.SetBrandingData(TEXT("o2"), TEXT("d2")));
	ASSERT_TRUE(Db.GetBrandingData(Org, Exp));
	// Branding is a single record: "o2" and "d2" replace the first pair together.
	EXPECT_EQ(Org + Exp, TEXT("o2d2"));
	EXPECT_TRUE(Db.RemoveBranding());
	// Removing when nothing is left is still a success.
	EXPECT_TRUE(Db.RemoveBranding());
	EXPECT_FALSE(Db.GetBrandingData(Org, Exp));

	// Two anchors share a name. A lookup may return either of them, but deletion by name has to
	// remove both, as the failing lookup afterwards shows.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO anchors VALUES ('id1', 'door'), ('id2', 'door')")));
	FString Uuid(TEXT("none"));
	EXPECT_FALSE(Db.GetAnchorUUID(TEXT("window"), Uuid));
	EXPECT_EQ(Uuid, TEXT("none"));
	ASSERT_TRUE(Db.GetAnchorUUID(TEXT("door"), Uuid));
	EXPECT_TRUE(Uuid == TEXT("id1") || Uuid == TEXT("id2"));
	EXPECT_TRUE(Db.DeleteAnchor(TEXT("door")));
	EXPECT_FALSE(Db.GetAnchorUUID(TEXT("door"), Uuid));

	TArray<FVRPackageEnterpriseKey> Keys;
	EXPECT_FALSE(Db.ListEnterpriseKeys(Keys));
	ASSERT_TRUE(Db.AddEnterpriseKey(TEXT("corp"), TEXT("first secret")));
	// Names need not be unique. A lookup by name returns the matching keys in the order they were
	// added, and the Id tells them apart.
	ASSERT_TRUE(Db.AddEnterpriseKey(TEXT("corp"), TEXT("second")));
	ASSERT_TRUE(Db.AddEnterpriseKey(TEXT("empty"), FString()));
	ASSERT_TRUE(Db.GetEnterpriseKeys(TEXT("corp"), Keys));
	ASSERT_EQ(Keys.Num(), 2);
	EXPECT_EQ(Keys[0].Secret, TEXT("first secret"));
	EXPECT_EQ(Keys[1].Secret, TEXT("second"));
	Keys.Reset();
	EXPECT_FALSE(Db.GetEnterpriseKeys(TEXT("CORP"), Keys));
	// Looks at the column itself, past the manager, to see that the secrets are not kept as typed.
	// A length of 0 would also meet the multiple-of-32 check. EXPECT is used because a fatal
	// assertion returns without a value and would not compile in this lambda.
	Db.Execute(TEXT("SELECT secret FROM enterprise_keys"), [&](const FSQLitePreparedStatement& Row)
	{
		FString Stored;
		Row.GetColumnValueByIndex(0, Stored);
		EXPECT_EQ(Stored.Len() % 32, 0);
		EXPECT_FALSE(Stored.Contains(TEXT("secret")) || Stored.Contains(TEXT("second")));
		EXPECT_EQ(Stored, Stored.ToUpper());
		return ESQLitePreparedStatementExecuteRowResult::Continue;
	});
	ASSERT_TRUE(Db.ListEnterpriseKeys(Keys));
	ASSERT_EQ(Keys.Num(), 3);
	EXPECT_TRUE(Keys[2].Secret.IsEmpty());
	// Copied out before the array is reset, since the update needs the Id later.
	const int32 FirstId = Keys[0].Id;
	ASSERT_TRUE(Db.UpdateEnterpriseKey(FirstId, TEXT("corp2"), TEXT("changed")));
	// An Id without a row changes nothing and still reports success.
	EXPECT_TRUE(Db.UpdateEnterpriseKey(999, TEXT("x"), TEXT("y")));
	Keys.Reset();
	ASSERT_TRUE(Db.GetEnterpriseKeys(TEXT("corp2"), Keys));
	EXPECT_EQ(Keys[0].Secret, TEXT("changed"));
	ASSERT_TRUE(Db.DeleteEnterpriseKey(3));
	ASSERT_TRUE(Db.AddEnterpriseKey(TEXT("new"), TEXT("s")));
	Keys.Reset();
	ASSERT_TRUE(Db.GetEnterpriseKeys(TEXT("new"), Keys));
	// Key 3 was the highest and has been deleted, yet the new key gets 4. Ids are not handed out
	// again, so an old Id cannot come to mean another key.
	EXPECT_EQ(Keys[0].Id, 4);
	// Under another pass phrase the key is still listed, without its secret.
	Db.SetEnterpriseKeyPassPhrase(TEXT("another pass phrase of 32 chars!"));
	Keys.Reset();
	ASSERT_TRUE(Db.GetEnterpriseKeys(TEXT("new"), Keys));
	EXPECT_TRUE(Keys[0].Secret.IsEmpty());

	EXPECT_TRUE(Db.GetDeviceAttributeValue(TEXT("room")).IsEmpty());
	ASSERT_TRUE(Db.SetDeviceAttributeValue(TEXT("room"), TEXT("1")));
	ASSERT_TRUE(Db.SetDeviceAttributeValue(TEXT("room"), TEXT("2")));
	ASSERT_TRUE(Db.SetDeviceAttributeValue(TEXT("blank"), FString()));
	EXPECT_EQ(Db.GetDeviceAttributeValue(TEXT("room")), TEXT("2"));
	EXPECT_TRUE(Db.HasDeviceAttributeName(TEXT("room")));
	// Attribute names are matched by case.
	EXPECT_FALSE(Db.HasDeviceAttributeName(TEXT("ROOM")));
	// An attribute with an empty value and one that does not exist both read as empty text; this
	// call is the way to tell them apart.
	EXPECT_TRUE(Db.HasDeviceAttributeName(TEXT("blank")));
	EXPECT_TRUE(Db.GetDeviceAttributeValue(TEXT("blank")).IsEmpty());
	TArray<FDeviceAttribute> Attributes;
	ASSERT_TRUE(Db.ListDeviceAttributes(Attributes));
	// "room" was set twice and counts once, so the two entries are "room" and "blank".
	EXPECT_EQ(Attributes.Num(), 2);
	EXPECT_TRUE(Db.RemoveDeviceAttributeValue(TEXT("room")));
	EXPECT_TRUE(Db.RemoveDeviceAttributeValue(TEXT("room")));
	EXPECT_FALSE(Db.HasDeviceAttributeName(TEXT("room")));
}

// The manager's statements are compiled once and reused: a statement busy in an outer query is not
// handed to an inner one, reuse starts from fresh bindings, and closing finalises them so that the
// file is free for another connection.
TEST_F(SettingsDatabaseTables, StoredEnterpriseKeysReadBackUnderTheDefaultPassPhraseUntilTheSettingNamesAnother)
{
	// "first secret" as earlier builds stored it under the built-in pass phrase.
	ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO enterprise_keys (name, secret) VALUES ('stored', ")
		TEXT("'6D6ADF14A23CD7668BEE3CA3B45B8A087FBA55F3E4F90A87271F11B7572D5B5E')")));
	// The row was written by hand, so a correct read shows that the stored form itself stays
	// readable, not merely that this code can read what it has just written.
	TArray<FVRPackageEnterpriseKey> Keys;
	ASSERT_TRUE(Db.GetEnterpriseKeys(TEXT("stored"), Keys));
	EXPECT_EQ(Keys[0].Secret, TEXT("first secret"));
	Db.Shutdown();

	// A test process may run without the engine's start-up, in which case the global config object
	// does not exist yet.
	if (!GConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	const TCHAR* Section = TEXT("/Script/VornicCore.VornicDatabaseManager");
	GConfig->SetString(Section, TEXT("EnterpriseKeyPassPhrase"), TEXT("another pass phrase of 32 chars!"), GGameIni);
	// Built between the two config writes. The key stored earlier cannot be read below, so the
	// pass phrase must have been taken during construction and not at InitWithDirectory. The
	// second write also keeps it from managers built later in the process.
	FVornicDatabaseManager Configured;
	GConfig->SetString(Section, TEXT("EnterpriseKeyPassPhrase"), TEXT(""), GGameIni);
	// Opens the same folder, which needs the Shutdown above: an open manager holds the database
	// file exclusively.
	Configured.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Configured.IsDBInitialized());
	ASSERT_TRUE(Configured.AddEnterpriseKey(TEXT("new"), TEXT("s")));
	Keys.Reset();
	ASSERT_TRUE(Configured.ListEnterpriseKeys(Keys));
	ASSERT_EQ(Keys.Num(), 2);
	// A secret that does not fit the pass phrase in use comes back empty while its key is still
	// listed, so one such row does not spoil the listing of the others.
	EXPECT_TRUE(Keys[0].Secret.IsEmpty());
	EXPECT_EQ(Keys[1].Secret, TEXT("s"));
	Configured.Shutdown();
}

TEST_F(SettingsDatabaseTables, CachedStatementsNestRebindAndCloseWithTheConnection)
{
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("g-a"), TEXT("A"), EModelCategory::eUSER), false));
	ASSERT_TRUE(Db.AddVRItem(Package(TEXT("g-b"), TEXT("B"), EModelCategory::eUSER), false));
	const TCHAR* All = TEXT("SELECT guid FROM content ORDER BY guid");
	TArray<FString> Outer;
	int32 Inner = 0;
	// DbQuery returns the number of rows. The outer query visits 2, and for each of them the same
	// text runs again to its end, giving 2 x 2 = 4 inner rows. Sharing one compiled statement
	// would rewind or end the outer loop.
	EXPECT_EQ(DbQuery(Db, All, {}, [&](const FSQLitePreparedStatement& Row) {
		Outer.Add(DbText(Row, TEXT("guid")));
		Inner += static_cast<int32>(DbQuery(Db, All, {}, [](const FSQLitePreparedStatement&) {}));
	}), 2);
	EXPECT_EQ(Outer, (TArray<FString>{TEXT("g-a"), TEXT("g-b")}));
	EXPECT_EQ(Inner, 4);

	const TCHAR* One = TEXT("SELECT title FROM content WHERE guid = ?1");
	// The third guid has no row, so Read stays empty. A result or binding left over from the run
	// before would show "A" instead.
	for (const auto& [Guid, Title] : {std::pair{TEXT("g-b"), TEXT("B")}, std::pair{TEXT("g-a"), TEXT("A")}, std::pair{TEXT("none"), TEXT("")}})
	{
		FString Read;
		DbQuery(Db, One, {FString(Guid)}, [&](const FSQLitePreparedStatement& Row) { Read = DbText(Row, TEXT("title")); });
		EXPECT_EQ(Read, FString(Title));
	}
	// A run with fewer values than placeholders leaves the rest null, not the values of the run before.
	const TCHAR* Pair = TEXT("SELECT coalesce(?1, 'null') || ',' || coalesce(?2, 'null')");
	// coalesce turns an unbound placeholder into the visible word null. The runs bind two, one and
	// no values, so a leftover "b" or "c" would appear in the joined text.
	FString Joined;
	const auto ReadJoined = [&Joined](const FSQLitePreparedStatement& Row) { Row.GetColumnValueByIndex(0, Joined); };
	DbQuery(Db, Pair, {FString(TEXT("a")), FString(TEXT("b"))}, ReadJoined);
	EXPECT_EQ(Joined, FString(TEXT("a,b")));
	DbQuery(Db, Pair, {FString(TEXT("c"))}, ReadJoined);
	EXPECT_EQ(Joined, FString(TEXT("c,null")));
	DbQuery(Db, Pair, {}, ReadJoined);
	EXPECT_EQ(Joined, FString(TEXT("null,null")));

	// Texts written over each other at one address, and more texts than one set of remembered
	// addresses holds (64 KiB apart, so that they share a set), each run as the text it is now.
	std::vector<TCHAR> Buffer(6 * 32768 + 64, 0);
	// Copies the text with its terminating zero, hence the + 1, and returns its address in the
	// buffer. Reusing an offset gives a new text at an old address, which a cache that trusts the
	// address alone would confuse.
	const auto Put = [&Buffer](size_t At, const TCHAR* Text) {
		std::copy(Text, Text + std::char_traits<TCHAR>::length(Text) + 1, Buffer.begin() + At);
		return Buffer.data() + At;
	};
	// Hides the fixture's Count inside this test on purpose of the check: it runs through DbQuery,
	// the path that reuses statements, where the fixture's goes through Execute.
	const auto Count = [this](const TCHAR* Sql) {
		int64 Value = -1;
		DbQuery(Db, Sql, {}, [&Value](const FSQLitePreparedStatement& Row) { Row.GetColumnValueByIndex(0, Value); });
		return Value;
	};
	for (size_t Text = 0; Text < 6; ++Text)
	{
		const FString Sql = FString::Printf(TEXT("SELECT count(*) + %d FROM content"), int32(Text) * 10);
		// The texts return different numbers: with 2 content rows they give 2, 12, 22, 32, 42 and
		// 52. A mix-up between statements therefore shows in the value. The text is copied into
		// the buffer, so it outlives the local Sql string.
		EXPECT_EQ(Count(Put(Text * 32768, *Sql)), 2 + int64(Text) * 10);
	}
	EXPECT_EQ(Count(Put(0, TEXT("SELECT count(*) FROM content WHERE guid = 'g-a'"))), 1);
	EXPECT_EQ(Count(Put(0, TEXT("SELECT 7"))), 7) << "a shorter text at the same address";
	EXPECT_EQ(Count(Put(0, TEXT("SELECT 70"))), 70) << "a longer text at the same address";
	// Returns to addresses used before the overwrites at offset 0. Their texts have not changed,
	// so they must still give 2 + 5 x 10 = 52 and 2 + 1 x 10 = 12.
	EXPECT_EQ(Count(Buffer.data() + 5 * 32768), 52);
	EXPECT_EQ(Count(Buffer.data() + 32768), 12);

	const FString File = Db.GetFilename();
	Db.Shutdown();
	FSQLiteDatabase Other;
	ASSERT_TRUE(Other.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
	// An exclusive transaction can start just when no other connection holds a lock on the file.
	// It would fail if Shutdown left the manager's connection open with its exclusive hold on the
	// file.
	EXPECT_TRUE(Other.Execute(TEXT("BEGIN EXCLUSIVE; COMMIT;")));
	Other.Close();
}
