// Library rows of the settings database: packages, catalogs, tags and thumbnails.
#include "HAL/FileManager.h"
#include "Misc/ConfinedPath.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/DateTime.h"
#include "Misc/Optional.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "SQLitePreparedStatement.h"
#include "VornicDatabaseInternal.h"

namespace
{
// The columns the listing reads, plus ref_user.
const TCHAR* const PackageColumns =
	TEXT("c.guid AS guid, c.title AS title, c.publisher_name AS publisher_name, c.description AS description, c.type AS type, ")
	TEXT("c.thumb_guid AS thumb_guid, c.created_date AS created_date, c.is_donated AS is_donated, c.has_version AS has_version, ")
	TEXT("c.is_resharable AS is_resharable, c.ref_org AS ref_org, c.video_url AS video_url, c.store_url AS store_url, ")
	TEXT("c.platform_type AS platform_type, c.is_offline AS is_offline, c.cloud_offline_enabled AS cloud_offline_enabled, ")
	TEXT("c.expiration_date AS expiration_date, c.category AS category, c.shared_from_guid AS shared_from_guid, ")
	TEXT("c.shared_from_name AS shared_from_name, c.has_permission AS has_permission, c.status AS status, ")
	TEXT("c.lesson_guid AS lesson_guid, c.resource_updated_date AS resource_updated_date, c.ref_user AS ref_user");

// c.type is a set of bits: 1 catalog, 2 package, 4 lesson, 8 course. The exact forms compare the
// whole number, so type 3 passes eCatalog and ePackage but neither exact form. Other search types
// add no condition. The text begins with AND, so it has to follow an existing condition.
const TCHAR* TypeFilter(ESearchType SearchType)
{
	switch (SearchType)
	{
	case ESearchType::eExactCatalog: return TEXT(" AND c.type = 1");
	case ESearchType::eExactPackage: return TEXT(" AND c.type = 2");
	case ESearchType::eCourse: return TEXT(" AND (c.type & 8) <> 0");
	case ESearchType::eLesson: return TEXT(" AND (c.type & 4) <> 0");
	case ESearchType::eCatalog: return TEXT(" AND (c.type & 1) <> 0");
	case ESearchType::ePackage: return TEXT(" AND (c.type & 2) <> 0");
	default: return TEXT("");
	}
}

// Packages first, then the requested order. bRawAscending keeps the stored title for ascending order.
FString OrderClause(EOrderType OrderType, bool bRawAscending)
{
	// A type with the package bit sorts first even when other bits are set: 3 goes with the
	// packages, 1 and 4 come after them.
	FString Order(TEXT(" ORDER BY CASE WHEN (c.type & 2) <> 0 THEN 0 ELSE 1 END, "));
	switch (OrderType)
	{
	// upper() makes the order ignore case, so "apple" comes before "Banana"; the raw title follows
	// the column's own collation.
	case EOrderType::eTitleAscending: Order += bRawAscending ? TEXT("c.title ASC") : TEXT("upper(c.title) ASC"); break;
	case EOrderType::eTitleDescending: Order += TEXT("upper(c.title) DESC"); break;
	case EOrderType::eDateAscending: Order += TEXT("c.created_date ASC"); break;
	case EOrderType::eDateDescending: Order += TEXT("c.created_date DESC"); break;
	default: Order += TEXT("upper(c.title) ASC"); break;
	}
	return Order;
}

bool IsPlainName(const FString& Name)
{
	return FConfinedPath::IsPlainName(Name);
}

// The text stored for a category, made once rather than for every row written.
const FString& StoredCategoryName(EModelCategory Category)
{
	// Built on the first call and indexed by the enum's number, so it relies on eNONE being the
	// highest value. Callers get a reference into this list, which stays valid while a statement
	// uses it.
	static const TArray<FString> Names = []()
	{
		TArray<FString> Made;
		for (uint8 Value = 0; Value <= static_cast<uint8>(EModelCategory::eNONE); ++Value)
		{
			Made.Add(CategoryToString(static_cast<EModelCategory>(Value)));
		}
		return Made;
	}();
	// A number above eNONE is stored under eNONE's name instead of reading past the end of the
	// list.
	return Names[FMath::Min(static_cast<uint8>(Category), static_cast<uint8>(EModelCategory::eNONE))];
}

// Items of these categories belong to everybody: AddVRItem stores them under the public owner '-1'
// even when a user is signed in.
bool IsFixedPublicCategory(EModelCategory Category)
{
	return Category == EModelCategory::eVORNIC_MODELS || Category == EModelCategory::eVORNIC_DEMO || Category == EModelCategory::eSTORE;
}
} // namespace

// False means that nobody is signed in; callers then use the public owner '-1' or a query without
// a user parameter.
bool FVornicDatabaseManager::CurrentOwner(FString& OutUser)
{
	return GetLoggedInUser(OutUser);
}

namespace
{
// Where the columns of a package query are, found once per query rather than per row and column.
struct FPackageColumns
{
	int32 Guid, Title, Publisher, Description, Type, Thumb, Created, ShowMain, Donated, HasVersion, Resharable, Org, Video, Store, Platform,
		Offline, CloudOffline, Expiration, Category, SharedFromGuid, SharedFromName, Permission, Status, Lesson, ResourceDate;

	// Looks the names up in a live row, so it is built inside the row callback, and its indexes
	// fit only rows of that same statement.
	explicit FPackageColumns(const FSQLitePreparedStatement& Row)
		: Guid(Row.GetColumnIndexByName(TEXT("guid")))
		, Title(Row.GetColumnIndexByName(TEXT("title")))
		, Publisher(Row.GetColumnIndexByName(TEXT("publisher_name")))
		, Description(Row.GetColumnIndexByName(TEXT("description")))
		, Type(Row.GetColumnIndexByName(TEXT("type")))
		, Thumb(Row.GetColumnIndexByName(TEXT("thumb_guid")))
		, Created(Row.GetColumnIndexByName(TEXT("created_date")))
		, ShowMain(Row.GetColumnIndexByName(TEXT("show_main")))
		, Donated(Row.GetColumnIndexByName(TEXT("is_donated")))
		, HasVersion(Row.GetColumnIndexByName(TEXT("has_version")))
		, Resharable(Row.GetColumnIndexByName(TEXT("is_resharable")))
		, Org(Row.GetColumnIndexByName(TEXT("ref_org")))
		, Video(Row.GetColumnIndexByName(TEXT("video_url")))
		, Store(Row.GetColumnIndexByName(TEXT("store_url")))
		, Platform(Row.GetColumnIndexByName(TEXT("platform_type")))
		, Offline(Row.GetColumnIndexByName(TEXT("is_offline")))
		, CloudOffline(Row.GetColumnIndexByName(TEXT("cloud_offline_enabled")))
		, Expiration(Row.GetColumnIndexByName(TEXT("expiration_date")))
		, Category(Row.GetColumnIndexByName(TEXT("category")))
		, SharedFromGuid(Row.GetColumnIndexByName(TEXT("shared_from_guid")))
		, SharedFromName(Row.GetColumnIndexByName(TEXT("shared_from_name")))
		, Permission(Row.GetColumnIndexByName(TEXT("has_permission")))
		, Status(Row.GetColumnIndexByName(TEXT("status")))
		, Lesson(Row.GetColumnIndexByName(TEXT("lesson_guid")))
		, ResourceDate(Row.GetColumnIndexByName(TEXT("resource_updated_date")))
	{
	}
};

// Column readers by index: NULL reads 0 or the empty text; a missing column (INDEX_NONE) too.
FString TextAt(const FSQLitePreparedStatement& Row, int32 Column)
{
	FString Value;
	Row.GetColumnValueByIndex(Column, Value);
	return Value;
}

int64 IntAt(const FSQLitePreparedStatement& Row, int32 Column)
{
	int64 Value = 0;
	Row.GetColumnValueByIndex(Column, Value);
	return Value;
}

// Fills the record except for its tags, which GetVRPackage reads on their own. The listing doesn't
// select show_main and passes false for bWithShowMain, so its records keep their initial
// bShowMain.
void ReadPackageRow(const FSQLitePreparedStatement& Row, const FPackageColumns& C, FVRPackageMetaData& Out, bool bWithShowMain)
{
	Out.Guid = TextAt(Row, C.Guid);
	Out.Title = TextAt(Row, C.Title);
	Out.Publisher = TextAt(Row, C.Publisher);
	Out.Description = TextAt(Row, C.Description);
	Out.ModelType = static_cast<int32>(IntAt(Row, C.Type));
	Out.ImageID = TextAt(Row, C.Thumb);
	Out.Date = TextAt(Row, C.Created);
	if (bWithShowMain)
	{
		Out.bShowMain = IntAt(Row, C.ShowMain) > 0;
	}
	// Flags are stored as numbers: a positive one is true, while 0, NULL and a negative one are
	// false.
	Out.bIsDonated = IntAt(Row, C.Donated) > 0;
	Out.bHasVersion = IntAt(Row, C.HasVersion) > 0;
	Out.bIsResharable = IntAt(Row, C.Resharable) > 0;
	Out.OrgId = TextAt(Row, C.Org);
	Out.VideoUrl = TextAt(Row, C.Video);
	Out.StoreUrl = TextAt(Row, C.Store);
	Out.PlatformType = static_cast<int32>(IntAt(Row, C.Platform));
	Out.bIsOffline = IntAt(Row, C.Offline) > 0;
	Out.bCloudOfflineEnabled = IntAt(Row, C.CloudOffline) > 0;
	const FString ExpirationText = TextAt(Row, C.Expiration);
	FDateTime Expiration;
	// Missing or unreadable text becomes MinValue, which lies before any current time. For a
	// purchased item that counts as expired in DeleteExpiredPackages.
	Out.ExpirationDate = !ExpirationText.IsEmpty() && FDateTime::Parse(ExpirationText, Expiration) ? Expiration : FDateTime::MinValue();
	Out.Category = StringToCategory(TextAt(Row, C.Category));
	Out.SharedFromGuid = TextAt(Row, C.SharedFromGuid);
	Out.SharedFromName = TextAt(Row, C.SharedFromName);
	Out.bHasPermission = IntAt(Row, C.Permission) > 0;
	Out.Status = static_cast<int32>(IntAt(Row, C.Status));
	Out.LessonGuid = TextAt(Row, C.Lesson);
	Out.ResourceUpdatedDate = TextAt(Row, C.ResourceDate);
}
} // namespace

// Stores the item's row, its thumb when asked, and its tags; true only when all of these were
// written. The owner, the offline flag, the permission and two of the dates are worked out here
// and may differ from what the record holds.
bool FVornicDatabaseManager::AddVRItem(TSharedPtr<FVRPackageMetaData> Record, bool bAddThumb)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized || !Record.IsValid())
	{
		return false;
	}
	// The texts below refer to strings that outlive the statement (no copies are made per row).
	static const FString Public(TEXT("-1"));
	FString User;
	const bool bSignedIn = CurrentOwner(User);
	// With a user signed in, an eUSER item is stored under that user and an eSTORE item under
	// '-1'. Signed out, everything goes to '-1'.
	const FString& Owner = bSignedIn && !IsFixedPublicCategory(Record->Category) ? User : Public;
	const FString& Guid = Record->Guid;
	// The replace below discards a clashing row along with its offline flag, so the flag is read
	// first and written back. The record's own bIsOffline is not used.
	const bool bKeptOffline = IsStoredPackageKeptOffline(Guid, bSignedIn ? &User : nullptr);
	// A user's own item has permission whatever the record says, a shared one only if the record
	// grants it, and the other categories are stored without it.
	const bool bPermission = Record->Category == EModelCategory::eUSER
		|| (Record->Category == EModelCategory::eSHARED && Record->bHasPermission);
	// The word "Empty" counts as no date, like empty text; the item's own date is stored in its
	// place.
	const FString& ResourceDate = (Record->ResourceUpdatedDate.IsEmpty() || Record->ResourceUpdatedDate == TEXT("Empty"))
		? Record->Date : Record->ResourceUpdatedDate;
	// Only purchased items expire. The others store empty text, which ReadPackageRow turns into
	// MinValue.
	const FString Expiration = Record->Category == EModelCategory::ePURCHASED ? Record->ExpirationDate.ToString() : FString();

	bool bThumb = true;
	if (bAddThumb)
	{
		const FString ThumbPath = DataDirectory + TEXT("/Thumbs/") + Record->ImageID + TEXT(".jpg");
		// The image id becomes part of a path, so the disk is asked only for a plain name. Any
		// other id, like a missing file, gives -1, for which AddThumb stores no size.
		const int64 Size = IsPlainName(Record->ImageID) ? IFileManager::Get().FileSize(*ThumbPath) : -1;
		// A size beyond int32 is passed as unknown, since the cast would otherwise wrap it to a
		// wrong number.
		bThumb = AddThumb(ThumbPath, FString(), Size > MAX_int32 ? -1 : static_cast<int32>(Size));
	}
	// The values are matched to ?1 to ?27 by position, so a new column needs the same place in the
	// column list and in the parameters. SQLite deletes a clashing row before it inserts, so a
	// column not named here would fall back to its default.
	const bool bInserted = DbExec(*this,
		TEXT("INSERT OR REPLACE INTO content (guid, title, publisher_name, description, type, thumb_guid, created_date, show_main, has_360, ")
		TEXT("ref_user, is_donated, has_version, is_resharable, ref_org, video_url, store_url, platform_type, is_offline, cloud_offline_enabled, ")
		TEXT("expiration_date, category, shared_from_guid, shared_from_name, has_permission, status, lesson_guid, resource_updated_date) ")
		TEXT("VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)"),
		{Guid, Record->Title, Record->Publisher, Record->Description, Record->ModelType, Record->ImageID, Record->Date,
			Record->bShowMain, Record->GetMetaType(), Owner, Record->bIsDonated, Record->bHasVersion, Record->bIsResharable, Record->OrgId,
			Record->VideoUrl, Record->StoreUrl, Record->PlatformType, bKeptOffline, Record->bCloudOfflineEnabled, Expiration,
			StoredCategoryName(Record->Category), Record->SharedFromGuid, Record->SharedFromName, bPermission, Record->Status, Record->LessonGuid,
			ResourceDate});
	// The item's row stays whatever else failed: its thumb and tags are reported, not undone.
	const bool bTagged = bInserted && bThumb && ReplaceTags(Guid, Record->Tags);
	// Runs whatever bTagged says. After a failed insert or thumb ReplaceTags is not reached, so
	// the old tags stay.
	Transaction.Commit();
	return bTagged;
}

// A null SignedInUser means that nobody is signed in. The callback overwrites the flag with each
// row, so the last one decides: a public row with 1 followed by the user's own row with 0 gives
// false. Without any row the answer is false.
bool FVornicDatabaseManager::IsStoredPackageKeptOffline(const FString& PackageGuid, const FString* SignedInUser)
{
	// GetVRPackage's rows and order with only the flag read: its last row is the one it delivers.
	static const TCHAR* const SignedInQuery =
		TEXT("SELECT c.is_offline AS is_offline FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid ")
		TEXT("WHERE (c.ref_user = '-1' OR c.ref_user = ?2) AND c.guid = ?1 GROUP BY c.guid, c.ref_user ")
		TEXT("ORDER BY CASE WHEN c.ref_user = '-1' THEN 0 ELSE 1 END");
	// Signed out, a user's row takes part if it is kept offline. It sorts after the public one, so
	// a public 0 followed by such a row gives true.
	static const TCHAR* const AnonymousQuery =
		TEXT("SELECT c.is_offline AS is_offline FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid ")
		TEXT("WHERE (c.is_offline = 1 OR c.ref_user = '-1') AND c.guid = ?1 GROUP BY c.guid, c.ref_user ")
		TEXT("ORDER BY CASE WHEN c.ref_user = '-1' THEN 0 ELSE 1 END");
	if (PackageGuid.IsEmpty())
	{
		return false;
	}
	bool bOffline = false;
	static const FString NoUser;
	// The parameters refer to their strings, so the empty text for "no user" is a static that
	// outlives the query. The view passed on includes the second entry only for the signed-in
	// text, the one that has ?2.
	const FDbParam Params[] = {PackageGuid, SignedInUser ? *SignedInUser : NoUser};
	// The flag is the query's only column.
	DbQuery(*this, SignedInUser ? SignedInQuery : AnonymousQuery, TArrayView<const FDbParam>(Params, SignedInUser ? 2 : 1),
		[&bOffline](const FSQLitePreparedStatement& Row)
		{
			int64 Flag = 0;
			Row.GetColumnValueByIndex(0, Flag);
			bOffline = Flag > 0;
		});
	return bOffline;
}

// Appends to OutPackages without emptying it and returns false when nothing matches. The records
// come without tags and without the show-main flag; GetVRPackage reads both.
bool FVornicDatabaseManager::GetAllVRPackages(TArray<TSharedPtr<FVRPackageMetaData>>& OutPackages, ESearchType SearchType, bool bShowMainOnly,
	EOrderType OrderType, const FString& SearchText, FString OrgId)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	FString User;
	const bool bSignedIn = CurrentOwner(User);
	const FString Owner = bSignedIn ? User : FString(TEXT("-1"));
	// The left join keeps items that have no tags; an inner join would drop them even when their
	// title matches.
	FString Sql = FString::Printf(TEXT("SELECT DISTINCT %s FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid WHERE "), PackageColumns);
	// A signed-in user sees public rows and their own. Signed out, public rows are listed together
	// with those kept offline, whoever owns them.
	Sql += bSignedIn ? TEXT("(c.ref_user = '-1' OR c.ref_user = ?4)") : TEXT("(c.is_offline = 1 OR c.ref_user = '-1')");
	Sql += TEXT(" AND (c.title LIKE ?1 ESCAPE '\\' OR t.item_tag LIKE ?1 ESCAPE '\\')");
	Sql += TypeFilter(SearchType);
	// Compared exactly: an empty OrgId selects the rows whose ref_org is empty text and does not
	// mean every organisation.
	Sql += TEXT(" AND c.ref_org = ?2");
	// A guid stored under several owners shows the row of the current owner: with a public and an
	// own row, a signed-in user gets the own one. Rows of the Store category are exempt and stay
	// listed beside it.
	Sql += TEXT(" AND NOT (c.guid IN (SELECT guid FROM content GROUP BY guid HAVING count(*) > 1) AND c.ref_user <> ?3 AND c.category <> 'Store')");
	if (bShowMainOnly)
	{
		Sql += TEXT(" AND c.show_main = 1");
	}
	// An item with three matching tags comes out of the join three times. Grouping makes it one
	// row, while the public and the user's row of a guid remain two.
	Sql += TEXT(" GROUP BY c.guid, c.ref_user");
	Sql += OrderClause(OrderType, false);
	TArray<FDbParam> Params = {DbLikeContains(SearchText), OrgId, Owner};
	// ?4 occurs only in the signed-in text, so the user has to be the fourth and last parameter.
	if (bSignedIn)
	{
		Params.Add(User);
	}
	TOptional<FPackageColumns> Columns;
	const int64 Rows = DbQuery(*this, *Sql, Params, [&Columns, &OutPackages](const FSQLitePreparedStatement& Row)
	{
		// Resolved on the first row and reused for the rest; with an empty result it is never
		// built.
		if (!Columns.IsSet())
		{
			Columns.Emplace(Row);
		}
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		ReadPackageRow(Row, *Columns, *Record, false);
		OutPackages.Add(Record);
	});
	return Rows > 0;
}

// Finds one item by its guid and delivers it with its tags. An empty LessonGuid and the category
// eNONE each leave out their condition. When nothing is found OutPackage keeps its old value.
bool FVornicDatabaseManager::GetVRPackage(FString PackageGuid, TSharedPtr<FVRPackageMetaData>& OutPackage, EModelCategory Category, FString LessonGuid)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized || PackageGuid.IsEmpty())
	{
		return false;
	}
	FString User;
	const bool bSignedIn = CurrentOwner(User);
	// The statement's eight forms, composed once.
	static const TArray<FString> Forms = []()
	{
		TArray<FString> Made;
		// The bits of Form choose the conditions: 1 for a signed-in user, 2 for a lesson, 4 for a
		// category. They must agree with the index computed below.
		for (int32 Form = 0; Form < 8; ++Form)
		{
			FString Text = FString::Printf(TEXT("SELECT DISTINCT %s, c.show_main AS show_main FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid WHERE "),
				PackageColumns);
			Text += (Form & 1) ? TEXT("(c.ref_user = '-1' OR c.ref_user = ?4)") : TEXT("(c.is_offline = 1 OR c.ref_user = '-1')");
			Text += TEXT(" AND c.guid = ?1");
			if (Form & 2)
			{
				Text += TEXT(" AND c.lesson_guid = ?2");
			}
			if (Form & 4)
			{
				Text += TEXT(" AND c.category = ?3");
			}
			// The public row comes first, so that the signed-in user's own row is the one delivered last.
			Text += TEXT(" GROUP BY c.guid, c.ref_user ORDER BY CASE WHEN c.ref_user = '-1' THEN 0 ELSE 1 END");
			Made.Add(Text);
		}
		return Made;
	}();
	// For example, a signed-in user asking for a category without a lesson gives 1 | 0 | 4 = 5,
	// the text with the user and category conditions.
	const FString& Sql = Forms[(bSignedIn ? 1 : 0) | (LessonGuid.IsEmpty() ? 0 : 2) | (Category != EModelCategory::eNONE ? 4 : 0)];
	// The lesson and the category are passed even to a form that doesn't use them, so that the
	// parameter numbers are the same in all eight and the user is always ?4.
	TArray<FDbParam> Params = {PackageGuid, LessonGuid, CategoryToString(Category)};
	if (bSignedIn)
	{
		Params.Add(User);
	}
	TArray<TSharedPtr<FVRPackageMetaData>> Found;
	TOptional<FPackageColumns> Columns;
	const int64 Rows = DbQuery(*this, *Sql, Params, [&Columns, &Found](const FSQLitePreparedStatement& Row)
	{
		if (!Columns.IsSet())
		{
			Columns.Emplace(Row);
		}
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		ReadPackageRow(Row, *Columns, *Record, true);
		Found.Add(Record);
	});
	if (Rows <= 0)
	{
		return false;
	}
	for (const TSharedPtr<FVRPackageMetaData>& Record : Found)
	{
		// Tags are read after the package query has finished, not inside its callback. Each turn
		// overwrites OutPackage, so the last row, the user's own if there is one, is delivered.
		TArray<FString> Tags;
		if (GetItemTags(Record->Guid, Tags))
		{
			Record->Tags = Tags;
		}
		OutPackage = Record;
	}
	return true;
}

// Deletes an item and, for a catalog, the items under it that nothing else needs, in one
// transaction. Visited starts with the item itself, so a tree that links back to it doesn't delete
// it again.
bool FVornicDatabaseManager::DeleteVRPackage(FString PackageGuid, EModelCategory Category)
{
	FVornicDatabaseTransaction Transaction(*this);
	TArray<FString> Visited;
	Visited.Add(PackageGuid);
	return Transaction.Finish(DeletePackageInternal(PackageGuid, Category, Visited, 0));
}

// Works from the leaves up: the children go first, then the item's thumb, rows, tags, links and
// version. False means that the database isn't open or that no visible row has this guid and
// category.
bool FVornicDatabaseManager::DeletePackageInternal(const FString& PackageGuid, EModelCategory Category, TArray<FString>& Visited, int32 Depth)
{
	if (!bIsInitialized)
	{
		return false;
	}
	TSharedPtr<FVRPackageMetaData> Found;
	if (!GetVRPackage(PackageGuid, Found, Category, FString()))
	{
		return false;
	}
	const bool bCatalog = (Found->ModelType & 1) != 0;
	const bool bPackage = (Found->ModelType & 2) != 0;
	// Catalog trees are bounded: each item is visited once and nesting stops at a fixed depth.
	constexpr int32 MaxCatalogDepth = 64;
	// An item with both bits, type 3, is treated as a package and its children are left alone. At
	// depth 64 a catalog is still deleted itself, but its children are no longer looked at.
	if (bCatalog && !bPackage && Depth < MaxCatalogDepth)
	{
		TMap<FString, FString> Children;
		GetCatalogItems(PackageGuid, Children, EOrderType::eTitleDescending, FString(), EModelCategory::eNONE);
		for (const auto& Child : Children)
		{
			// Identifiers compare exactly (the engine's string sets ignore case).
			if (Visited.ContainsByPredicate([&Child](const FString& Seen) { return Seen.Equals(Child.Key, ESearchCase::CaseSensitive); }))
			{
				continue;
			}
			TSharedPtr<FVRPackageMetaData> ChildRecord;
			TArray<FString> Elsewhere;
			// A child goes only if it isn't shown on the main page and no catalog outside this
			// one's subtree links to it. A lesson in catalogs A and B, with B not under A,
			// survives the deletion of A.
			if (GetVRPackage(Child.Key, ChildRecord, EModelCategory::eNONE, FString()) && !ChildRecord->bShowMain
				&& !GetItemsNotInCatalog(Child.Key, PackageGuid, Elsewhere))
			{
				// Entered before the descent, so that a link further down that leads back to this
				// child finds it already visited.
				Visited.Add(Child.Key);
				// The category is passed on, so a child of another category isn't found there and
				// stays. The result is not looked at, and the parent is deleted either way.
				DeletePackageInternal(Child.Key, Category, Visited, Depth + 1);
			}
		}
	}
	if (!Found->ImageID.IsEmpty())
	{
		DbExec(*this, TEXT("DELETE FROM thumb WHERE guid = ?1"), {Found->ImageID});
	}
	FString User;
	if (CurrentOwner(User))
	{
		// Takes the public row and the user's own; rows of other users with the same guid stay.
		DbExec(*this, TEXT("DELETE FROM content WHERE guid = ?1 AND (ref_user = '-1' OR ref_user = ?2)"), {PackageGuid, User});
	}
	else
	{
		// Signed out, only the public row goes. A user's offline row stays, although GetVRPackage
		// can find it.
		DbExec(*this, TEXT("DELETE FROM content WHERE guid = ?1 AND ref_user = '-1'"), {PackageGuid});
	}
	DbExec(*this, TEXT("DELETE FROM item_tags WHERE item_guid = ?1"), {PackageGuid});
	if (bPackage)
	{
		// The two cases clear opposite sides of the link table: a package is taken out of the
		// catalogs that hold it, a catalog lets go of the items it holds.
		DbExec(*this, TEXT("DELETE FROM catalog_items WHERE item_guid = ?1"), {PackageGuid});
	}
	else if (bCatalog)
	{
		DbExec(*this, TEXT("DELETE FROM catalog_items WHERE catalog_guid = ?1"), {PackageGuid});
	}
	DbExec(*this, TEXT("DELETE FROM item_version WHERE ref_item_guid = ?1"), {PackageGuid});
	return true;
}

// Removes purchased items past their date, from among those GetAllVRPackages lists for the current
// user, and appends them to OutDeleted so the caller knows which went.
bool FVornicDatabaseManager::DeleteExpiredPackages(TArray<TSharedPtr<FVRPackageMetaData>>& OutDeleted)
{
	FVornicDatabaseTransaction Transaction(*this);
	TArray<TSharedPtr<FVRPackageMetaData>> Listed;
	// The listing also returns false when it is empty; having nothing to purge counts as success.
	if (!GetAllVRPackages(Listed, ESearchType::eAll, false, EOrderType::eTitleDescending, FString(), FString()))
	{
		return true;
	}
	// Read once, so that all items are judged against the same moment. UTC here means that the
	// stored dates are compared as UTC too.
	const FDateTime Now = FDateTime::UtcNow();
	// OutDeleted may already hold entries of the caller. With 3 there and 2 added, a failed purge
	// cuts it back to 3.
	const int32 Before = OutDeleted.Num();
	for (const TSharedPtr<FVRPackageMetaData>& Record : Listed)
	{
		if (Record->Category == EModelCategory::ePURCHASED && Record->ExpirationDate < Now)
		{
			// A public row with the same guid stays.
			DbExec(*this, TEXT("DELETE FROM content WHERE guid = ?1 AND ref_user <> '-1'"), {Record->Guid});
			OutDeleted.Add(Record);
		}
	}
	// A failed delete undoes the whole purge: nothing is reported deleted that is still stored.
	if (!Transaction.Finish(true))
	{
		OutDeleted.SetNum(Before);
		return false;
	}
	return true;
}

// Lists guids whose status has the bit 2 set: 2, 3 and 6 match, 1 and 4 don't. The category eNONE
// means any category.
bool FVornicDatabaseManager::GetAllCloudItemGuids(TArray<FString>& OutGuids, EModelCategory Category)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	FString User;
	const bool bSignedIn = CurrentOwner(User);
	FString Sql(TEXT("SELECT DISTINCT guid FROM content WHERE (status & 2) <> 0 AND "));
	Sql += bSignedIn ? TEXT("(ref_user = '-1' OR ref_user = ?2)") : TEXT("ref_user = '-1'");
	if (Category != EModelCategory::eNONE)
	{
		Sql += TEXT(" AND category = ?1");
	}
	// The category is passed even when the text has no ?1, so that the user remains ?2.
	TArray<FDbParam> Params = {CategoryToString(Category)};
	if (bSignedIn)
	{
		Params.Add(User);
	}
	return DbQuery(*this, *Sql, Params, [&OutGuids](const FSQLitePreparedStatement& Row) { OutGuids.Add(DbText(Row, TEXT("guid"))); }) > 0;
}

// True says that the item has a row, not that a kind is set: OutKind may come back empty. The
// owner isn't checked, and with several rows the last one read decides.
bool FVornicDatabaseManager::Has_360sim(FString PackageGuid, FString& OutKind)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT has_360 FROM content WHERE guid = ?1"), {PackageGuid},
		[&OutKind](const FSQLitePreparedStatement& Row) { OutKind = DbText(Row, TEXT("has_360")); }) > 0;
}

// Has no owner condition, so the public row and each user's row of this guid get the same kind.
bool FVornicDatabaseManager::Update_Item_Has_360sim(FString PackageGuid, FString Kind)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized && DbExec(*this, TEXT("UPDATE content SET has_360 = ?2 WHERE guid = ?1"), {PackageGuid, Kind});
}

// Fills OutItems with the item guid as key and the lesson guid of its link as value. It reads
// direct links only; DeletePackageInternal reaches deeper levels by calling it for each nested
// catalog.
bool FVornicDatabaseManager::GetCatalogItems(FString CatalogGuid, TMap<FString, FString>& OutItems, EOrderType OrderType, const FString& SearchText,
	EModelCategory Category)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	FString User;
	const bool bSignedIn = CurrentOwner(User);
	FString Sql(TEXT("SELECT DISTINCT ci.item_guid AS item_guid, ci.lesson_guid AS lesson_guid FROM catalog_items ci LEFT JOIN content c ON c.guid = ci.item_guid"));
	// This condition belongs to the join, so an item of another category first appears with empty
	// content columns; the owner test in the WHERE part then drops it.
	if (Category != EModelCategory::eNONE)
	{
		Sql += TEXT(" AND c.category = ?3");
	}
	Sql += TEXT(" LEFT JOIN item_tags t ON t.item_guid = ci.item_guid WHERE ");
	// A link whose item has no content row has a NULL owner here, fails both comparisons and isn't
	// returned. Signed out, only public items count, without the offline rows that the listing
	// adds.
	Sql += bSignedIn ? TEXT("(c.ref_user = '-1' OR c.ref_user = ?4)") : TEXT("c.ref_user = '-1'");
	Sql += TEXT(" AND ci.catalog_guid = ?1 AND (c.title LIKE ?2 ESCAPE '\\' OR t.item_tag LIKE ?2 ESCAPE '\\')");
	Sql += OrderClause(OrderType, true);
	TArray<FDbParam> Params = {CatalogGuid, DbLikeContains(SearchText), CategoryToString(Category)};
	if (bSignedIn)
	{
		Params.Add(User);
	}
	return DbQuery(*this, *Sql, Params, [&OutItems](const FSQLitePreparedStatement& Row)
	{
		OutItems.Add(DbText(Row, TEXT("item_guid")), DbText(Row, TEXT("lesson_guid")));
	}) > 0;
}

// Lists the catalogs that link to the item from outside CatalogGuid's subtree; true means there is
// at least one. If X is linked from A, from B inside A, and from C elsewhere, asking for X and A
// gives just C.
bool FVornicDatabaseManager::GetItemsNotInCatalog(FString ItemGuid, FString CatalogGuid, TArray<FString>& OutCatalogs)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	// UNION keeps each catalog of the subtree once, so cyclic links end the recursion.
	return DbQuery(*this,
		TEXT("WITH RECURSIVE subtree(g) AS (SELECT ?2 UNION SELECT ci.item_guid FROM catalog_items ci JOIN subtree ON ci.catalog_guid = subtree.g) ")
		TEXT("SELECT catalog_guid FROM catalog_items WHERE item_guid = ?1 AND catalog_guid NOT IN (SELECT g FROM subtree)"),
		{ItemGuid, CatalogGuid}, [&OutCatalogs](const FSQLitePreparedStatement& Row) { OutCatalogs.Add(DbText(Row, TEXT("catalog_guid"))); }) > 0;
}

// Replaces the item's links instead of adding to them, so an empty list takes the item out of all
// catalogs. The new links carry no lesson guid.
bool FVornicDatabaseManager::AddItemCatalogs(FString ItemGuid, TArray<FString> CatalogGuids)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized)
	{
		return false;
	}
	// One transaction: a failed delete or insert leaves the item's links as they were before the
	// call (not the links written so far), and the call reports the failure.
	DbExec(*this, TEXT("DELETE FROM catalog_items WHERE item_guid = ?1"), {ItemGuid});
	for (const FString& Catalog : CatalogGuids)
	{
		if (!DbExec(*this, TEXT("INSERT OR REPLACE INTO catalog_items (catalog_guid, item_guid, lesson_guid) VALUES (?1, ?2, '')"), {Catalog, ItemGuid}))
		{
			return Transaction.Finish(false);
		}
	}
	return Transaction.Finish(true);
}

// Adds to the links the catalog already has, unlike AddItemCatalogs, which clears the item's
// first. The map's key is the item guid and its value the lesson guid.
bool FVornicDatabaseManager::AddCatalogItems(FString CatalogGuid, TMap<FString, FString> Items)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized)
	{
		return false;
	}
	for (const auto& Item : Items)
	{
		if (!DbExec(*this, TEXT("INSERT OR REPLACE INTO catalog_items (catalog_guid, item_guid, lesson_guid) VALUES (?1, ?2, ?3)"),
				{CatalogGuid, Item.Key, Item.Value}))
		{
			// Every link of the call or none: the links written before this one are undone too.
			return Transaction.Finish(false);
		}
	}
	return Transaction.Finish(true);
}

bool FVornicDatabaseManager::AddThumb(const FString& FileName, const FString& Url, int32 Size)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	// The id is the file name without folder and extension: "/Thumbs/abc.jpg" gives the id "abc"
	// and the type "jpg". It matches the ImageID from which AddVRItem builds the path.
	const FString Id = FPaths::GetBaseFilename(FileName, true);
	const FString Type = FPaths::GetExtension(FileName);
	// A negative size means unknown, and the column is left out. When the guid's row is replaced,
	// its earlier size isn't carried over.
	if (Size < 0)
	{
		return DbExec(*this, TEXT("INSERT OR REPLACE INTO thumb (guid, type, url) VALUES (?1, ?2, ?3)"), {Id, Type, Url});
	}
	return DbExec(*this, TEXT("INSERT OR REPLACE INTO thumb (guid, type, url, thumb_size) VALUES (?1, ?2, ?3, ?4)"), {Id, Type, Url, Size});
}

bool FVornicDatabaseManager::AddTags(FString ItemGuid, TArray<FString> Tags)
{
	FVornicDatabaseTransaction Transaction(*this);
	// One transaction: a failed insert (a tag listed twice) leaves the item's old tags.
	return bIsInitialized && Transaction.Finish(ReplaceTags(ItemGuid, Tags));
}

// Opens no transaction of its own. On false the old tags may be gone and some new ones written,
// and the caller decides: AddTags undoes it, AddVRItem commits what is there. An empty list just
// clears the tags.
bool FVornicDatabaseManager::ReplaceTags(const FString& ItemGuid, const TArray<FString>& Tags)
{
	if (!DbExec(*this, TEXT("DELETE FROM item_tags WHERE item_guid = ?1"), {ItemGuid}))
	{
		return false;
	}
	for (const FString& Tag : Tags)
	{
		if (!DbExec(*this, TEXT("INSERT INTO item_tags (item_guid, item_tag) VALUES (?1, ?2)"), {ItemGuid, Tag}))
		{
			return false;
		}
	}
	return true;
}

// Appends to OutTags; false also means that the item has no tags, in which case GetVRPackage
// leaves the record's tags as they are.
bool FVornicDatabaseManager::GetItemTags(FString ItemGuid, TArray<FString>& OutTags)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized
		&& DbQuery(*this, TEXT("SELECT item_tag FROM item_tags WHERE item_guid = ?1"), {ItemGuid},
			   [&OutTags](const FSQLitePreparedStatement& Row) { OutTags.Add(DbText(Row, TEXT("item_tag"))); }) > 0;
}

// Returns direct links only and doesn't check the owner or whether the catalog has a content row.
bool FVornicDatabaseManager::GetItemCatalogs(FString ItemGuid, TArray<FString>& OutCatalogs)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized
		&& DbQuery(*this, TEXT("SELECT catalog_guid FROM catalog_items WHERE item_guid = ?1"), {ItemGuid},
			   [&OutCatalogs](const FSQLitePreparedStatement& Row) { OutCatalogs.Add(DbText(Row, TEXT("catalog_guid"))); }) > 0;
}

// Looks up by the id that AddThumb made from the file name. The three outputs keep their values
// when there is no such thumb, so they count only after true.
bool FVornicDatabaseManager::GetThumb(FString ThumbGuid, FString& OutType, FString& OutUrl, int32& OutSize)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized
		&& DbQuery(*this, TEXT("SELECT type, url, thumb_size FROM thumb WHERE guid = ?1"), {ThumbGuid}, [&](const FSQLitePreparedStatement& Row)
		   {
			   OutType = DbText(Row, TEXT("type"));
			   OutUrl = DbText(Row, TEXT("url"));
			   OutSize = static_cast<int32>(DbInt(Row, TEXT("thumb_size")));
		   }) > 0;
}
