// The content item reader on its own: field names as the JSON object matches them, the thumbnail
// name split, and list entries that are not items.
#include "RestTestUtil.h"

#include "Rest/VornicRestCommands.h"

namespace
{
	// Turns the text of a JSON array into values by wrapping it, since StringToJSON hands back an
	// object: `[5]` is parsed as `{"data":[5]}`. Text that does not parse fails the running test
	// through EXPECT_TRUE, but the function carries on and returns an empty array, so a caller's
	// count check fails as well.
	TArray<TSharedPtr<FJsonValue>> ListOf(const char* Json)
	{
		TSharedPtr<FJsonObject> Parsed;
		FVornicRestAPI::StringToJSON(RestTest::ToF(std::string(R"({"data":)") + Json + "}"), Parsed);
		const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
		EXPECT_TRUE(Parsed.IsValid() && Parsed->TryGetArrayField(TEXT("data"), Data));
		// The array is copied out because Data points into Parsed, which goes away on return.
		return Data ? *Data : TArray<TSharedPtr<FJsonValue>>();
	}

	// Runs the list reader with an empty parent. The thread and the hardware manager are set up
	// first, as in the tests below that call the reader directly.
	TArray<TSharedPtr<FModelsRetrievedItem>> Read(const TArray<TSharedPtr<FJsonValue>>& Values, EModelCategory Category = EModelCategory::eUSER,
		bool bSkipNonObjects = false)
	{
		SetGameThread();
		FVornicHardwareManager::Get()->Init();
		return FVornicRestManager::Get().ProcessContentItems(Values, FString(), Category, bSkipNonObjects);
	}
}

TEST(ContentItemReader, NamesMatchInAnyCaseButOnlyWhole)
{
	// In this raw string `\\` is two characters, which JSON decodes to one backslash. The expected
	// address further down is an ordinary literal, so its `\\` is that same single backslash.
	const TArray<TSharedPtr<FJsonValue>> Values = ListOf(R"([{"GUID":"g-1","Title":"T","DESCRIPTION":"d","publisheR":"p",
		"Created_Date":"2024-01-02 03:04:05","RESOURCE_UPDATED_DATE":"None","Content_Type":"Catalog","TAGS":["a","b"],
		"Has_Permission":1,"donated":true,"thumbnail_SIZE":7,"Thumbnail":"https://cdn.example/a/b\\pic.name.PNG"},
		{"guidx":"no","gui":"no","tagz":["no"],"titles":"no","content_type":"item","has_version":2,"thumbnail":"x/default_PACKAGE.jpg"}])");
	const TArray<TSharedPtr<FModelsRetrievedItem>> Items = Read(Values);
	// An assertion, not an expectation, because the lines below index both items.
	ASSERT_EQ(Items.Num(), 2);

	const FVRPackageMetaData& First = *Items[0]->MetaData;
	EXPECT_EQ(First.Guid, TEXT("g-1"));
	EXPECT_EQ(First.Title, TEXT("T"));
	EXPECT_EQ(First.Description, TEXT("d"));
	EXPECT_EQ(First.Publisher, TEXT("p"));
	EXPECT_EQ(First.Date, TEXT("2024-01-02 03:04:05"));
	// "None" is no date of its own: the creation date stands in.
	EXPECT_EQ(First.ResourceUpdatedDate, First.Date);
	// The value is matched without regard to case too, not just the field name: "Catalog" here and
	// "LeSSoN" in a later table are both recognised.
	EXPECT_EQ(First.ModelType, int32(EVRModelTypes::e_Catalog));
	ASSERT_EQ(First.Tags.Num(), 2);
	EXPECT_EQ(First.Tags[1], TEXT("b"));
	// A flag may come as a number or as a JSON boolean: 1 here, true for the next one.
	EXPECT_TRUE(First.bHasPermission);
	EXPECT_TRUE(First.bIsDonated);
	// The name after the last separator of either kind, without its last extension.
	EXPECT_EQ(First.ImageID, TEXT("pic.name"));
	ASSERT_EQ(First.Resources.Num(), 1);
	// The extension is the key and the rest of the name is the Id, so pic.name.PNG is stored as
	// PNG with the Id pic.name.
	const FVRPackageResourcesData* Picture = First.Resources.Find(TEXT("PNG"));
	ASSERT_NE(Picture, nullptr);
	EXPECT_EQ(Picture->Id, TEXT("pic.name"));
	EXPECT_EQ(Items[0]->ThumbnailSize, 7);
	EXPECT_EQ(Items[0]->ThumbnailUrl, TEXT("https://cdn.example/a/b\\pic.name.PNG"));

	// Longer, shorter and same-length other names are not the fields; a placeholder picture adds
	// no resource.
	const FVRPackageMetaData& Second = *Items[1]->MetaData;
	EXPECT_TRUE(Second.Guid.IsEmpty());
	EXPECT_TRUE(Second.Title.IsEmpty());
	EXPECT_EQ(Second.Tags.Num(), 0);
	// This name does match, but its value is 2. Flags given as numbers count as set for 1, 1.2 and
	// 1.7 in these tests and as unset for 0 and 2.
	EXPECT_FALSE(Second.bHasVersion);
	EXPECT_EQ(Second.ModelType, int32(EVRModelTypes::e_Package));
	EXPECT_TRUE(Second.ImageID.IsEmpty());
	EXPECT_EQ(Second.Resources.Num(), 0);
}

TEST(ContentItemReader, EntriesThatAreNotObjectsReadAsEmptyItemsOrAreLeftOut)
{
	const TArray<TSharedPtr<FJsonValue>> Values = ListOf(R"([5,"text",null,{"guid":"g-2","content_type":"lesson"}])");
	const TArray<TSharedPtr<FModelsRetrievedItem>> All = Read(Values);
	ASSERT_EQ(All.Num(), 4);
	// The number, the text and the null keep their places in the list, so the real item is still
	// at index 3.
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const FVRPackageMetaData& Empty = *All[Index]->MetaData;
		EXPECT_TRUE(Empty.Guid.IsEmpty());
		EXPECT_EQ(Empty.ModelType, 0);
		EXPECT_EQ(Empty.SharedFromName, TEXT("-1"));
		// An entry that is not an object still holds one resource, unlike the item with a
		// placeholder picture above, which holds none.
		EXPECT_EQ(Empty.Resources.Num(), 1);
	}
	// The type is a set of bits: a lesson carries the package bit as well as its own.
	EXPECT_EQ(All[3]->MetaData->ModelType, int32(EVRModelTypes::e_Package) | int32(EVRModelTypes::e_LESSON));

	// With bSkipNonObjects set, the same four entries give one item, so positions in the result no
	// longer match positions in the input.
	const TArray<TSharedPtr<FModelsRetrievedItem>> Objects = Read(Values, EModelCategory::eVORNIC_MODELS, true);
	ASSERT_EQ(Objects.Num(), 1);
	EXPECT_EQ(Objects[0]->MetaData->Guid, TEXT("g-2"));
}

TEST(ContentItemReader, FlagsDatesKindsAndSharingOfOneItem)
{
	struct FCase
	{
		const char* Item;
		// The category changes how the same fields are read. content_created_date replaces
		// created_date under ePURCHASED but not under eSTORE, and a contact_guid under eSHARED
		// leaves the shared-from name empty where the other rows give "-1".
		EModelCategory Category;
		// An item with an empty parent is a main item even when is_main is 0; under the parent
		// "cat" the field decides.
		const TCHAR* Parent;
		// main, permission, 360 flags, then update date, created date, image id, shared-from name.
		std::string Expected;
	};
	const FCase Cases[] = {
		{R"({"is_main":0})", EModelCategory::eUSER, TEXT(""), "100|||||-1"},
		{R"({"is_main":0})", EModelCategory::eUSER, TEXT("cat"), "000|||||-1"},
		{R"({"is_main":true,"has_permission":2})", EModelCategory::eUSER, TEXT("cat"), "100|||||-1"},
		{R"({"is_main":1.7,"has_permission":1.2})", EModelCategory::eUSER, TEXT("cat"), "110|||||-1"},
		{R"({"created_date":"c","resource_updated_date":"Empty"})", EModelCategory::eUSER, TEXT("cat"), "000|c|c|||-1"},
		{R"({"created_date":"c","resource_updated_date":"None"})", EModelCategory::eUSER, TEXT("cat"), "000|c|c|||-1"},
		{R"({"created_date":"c","resource_updated_date":""})", EModelCategory::eUSER, TEXT("cat"), "000|c|c|||-1"},
		{R"({"created_date":"c","resource_updated_date":"empty"})", EModelCategory::eUSER, TEXT("cat"), "000|empty|c|||-1"},
		{R"({"created_date":"c","content_created_date":"cc"})", EModelCategory::ePURCHASED, TEXT("cat"), "000|cc|cc|||-1"},
		{R"({"created_date":"c","content_created_date":"cc"})", EModelCategory::eSTORE, TEXT("cat"), "000|c|c|||-1"},
		{R"({"content_type":"LeSSoN","has_360":true})", EModelCategory::eUSER, TEXT("cat"), "001|||||-1"},
		{R"({"content_type":"course","has_360":true})", EModelCategory::eUSER, TEXT("cat"), "000|||||-1"},
		{R"({"content_type":"catalog","has_360":true})", EModelCategory::eVORNIC_MODELS, TEXT("cat"), "001|||||-1"},
		{R"({"thumbnail":"a/b/DEFAULT_package.PNG"})", EModelCategory::eUSER, TEXT("cat"), "000|||||-1"},
		{R"({"thumbnail":"x/abc.png"})", EModelCategory::eUSER, TEXT("cat"), "000|||abc|png|-1"},
		{R"({"contact_guid":"c1"})", EModelCategory::eSHARED, TEXT("cat"), "000|||||"},
	};
	SetGameThread();
	FVornicHardwareManager::Get()->Init();
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Item) + " in category " + std::to_string(int(Case.Category)));
		TSharedPtr<FJsonObject> Object;
		ASSERT_TRUE(FVornicRestAPI::StringToJSON(RestTest::ToF(Case.Item), Object));
		const TSharedPtr<FModelsRetrievedItem> Item = FVornicRestManager::Get().ProcessContentItem(Object, Case.Parent, Case.Category);
		const FVRPackageMetaData& Meta = *Item->MetaData;
		// Keys are joined without a separator, so a resource whose key is empty adds nothing to
		// the text.
		FString Resources;
		for (const auto& Pair : Meta.Resources)
		{
			Resources += Pair.Key;
		}
		const std::string Got = std::string(Meta.bShowMain ? "1" : "0") + (Meta.bHasPermission ? "1" : "0") + (Item->bHas360 ? "1" : "0") + "|"
			+ RestTest::ToStd(Meta.ResourceUpdatedDate) + "|" + RestTest::ToStd(Meta.Date) + "|" + RestTest::ToStd(Meta.ImageID) + "|" + RestTest::ToStd(Resources) + "|"
			+ RestTest::ToStd(Meta.SharedFromName);
		EXPECT_EQ(Got, Case.Expected);
		if (Case.Category == EModelCategory::eVORNIC_MODELS)
		{
			// The catalog row is typed as a plain package in this category, whereas the first test
			// gets e_Catalog for eUSER. Its has_360 flag is kept, while a course under eUSER loses
			// it.
			EXPECT_EQ(Meta.ModelType, int32(EVRModelTypes::e_Package));
		}
	}
}

TEST(ContentItemReader, AThumbnailIsFetchedAgainUnlessItsStoredRowHasTheSameSize)
{
	SetGameThread();
	FVornicHardwareManager::Get()->Init();
	const RestTest::FScopedDatabase Local("reader-thumbs");
	ASSERT_TRUE(Local.Db->IsDBInitialized());
	// The only stored row. The first case matches it by picture name and size, although its
	// address x/abc.png differs from the stored one.
	ASSERT_TRUE(Local.Db->AddThumb(TEXT("abc.png"), TEXT("https://cdn/abc.png"), 1200));
	struct FCase
	{
		const char* Item;
		// Whether the picture is fetched again, with the address and size to fetch.
		std::string Expected;
	};
	const FCase Cases[] = {
		{R"({"thumbnail":"x/abc.png","thumbnail_size":1200})", "0||0"},
		{R"({"thumbnail":"x/abc.png","thumbnail_size":1201})", "1|x/abc.png|1201"},
		{R"({"thumbnail":"x/other.png","thumbnail_size":1200})", "1|x/other.png|1200"},
		// A placeholder has no image id, so no row is found for it.
		{R"({"thumbnail":"y/Default_Package.png","thumbnail_size":1200})", "1|y/Default_Package.png|1200"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Item);
		TSharedPtr<FJsonObject> Object;
		ASSERT_TRUE(FVornicRestAPI::StringToJSON(RestTest::ToF(Case.Item), Object));
		const TSharedPtr<FModelsRetrievedItem> Item = FVornicRestManager::Get().ProcessContentItem(Object, FString(), EModelCategory::eUSER);
		// When the stored picture is still good, the address and size stay unset, which gives
		// "0||0". One byte of difference, 1201 against 1200, fills in both.
		EXPECT_EQ(std::string(Item->bUpdateThumbnail ? "1" : "0") + "|" + RestTest::ToStd(Item->ThumbnailUrl) + "|" + std::to_string(Item->ThumbnailSize),
			Case.Expected);
	}
}
