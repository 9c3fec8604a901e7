// Library commands: the content item reader, listings, create / read / modify, transfer grants,
// sharing, versions and catalog contents.
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/Paths.h"
#include "Package/VornicSavedPackage.h"
#include "Rest/VornicRestManager.h"
#include "VornicRestInternal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

#include <cerrno>
#include <memory>
#include <mutex>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VornicRest;

namespace
{
	// These values are bit flags: a lesson is stored as TypePackage | TypeLesson and a course as
	// TypeCatalog | TypeCourse. Test a type with &, since a comparison with == would miss lessons
	// and courses.
	constexpr int32 TypeCatalog = int32(EVRModelTypes::e_Catalog);
	constexpr int32 TypePackage = int32(EVRModelTypes::e_Package);
	constexpr int32 TypeLesson = int32(EVRModelTypes::e_LESSON);
	constexpr int32 TypeCourse = int32(EVRModelTypes::e_COURSE);
	// Also bit flags: an item that is both in the cloud and on disk carries StatusCloud |
	// StatusSaved.
	constexpr int32 StatusSaved = int32(EModelStatus::eSAVED);
	constexpr int32 StatusCloud = int32(EModelStatus::eCLOUD);

	// Marked transparent, together with std::equal_to<>, so that a set of strings can be searched
	// with a string view and no temporary string has to be built for each item.
	struct FNameHash
	{
		using is_transparent = void;
		size_t operator()(std::u16string_view Name) const { return std::hash<std::u16string_view>{}(Name); }
	};
	using FFolderNames = std::unordered_set<std::u16string, FNameHash, std::equal_to<>>;

	// The package folders' names in Folder: folders, or links to folders (as a look at each path
	// would find them), with plain names only (the only ones an item's identifier can match).
	std::shared_ptr<const FFolderNames> ReadFolderNames(const std::string& Folder)
	{
		// Made before the folder is opened, so a folder that is missing or cannot be read gives an
		// empty set and not a null pointer. Users of the result dereference it without a check.
		auto Names = std::make_shared<FFolderNames>();
		if (DIR* Dir = ::opendir(Folder.c_str()))
		{
			while (const dirent* Entry = ::readdir(Dir))
			{
				// Name points into the directory entry, which the next readdir may overwrite, so
				// the text has to be copied into the set within this pass.
				const std::string_view Name(Entry->d_name);
				// The entries "." and ".." fall out here too, because a dot is not an accepted
				// character. The cast keeps bytes above 127 from reaching isalnum as negative
				// values, which would be undefined.
				if (Name.empty() || !std::all_of(Name.begin(), Name.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_'; }))
				{
					continue;
				}
				struct stat Info{};
				// The entry's type usually answers without touching the target. Links need a stat,
				// and so do file systems that report DT_UNKNOWN. With flags 0 fstatat follows the
				// link, so a link to a folder counts and a dangling link fails the call and is
				// left out.
				const bool bFolder = Entry->d_type == DT_DIR
					|| ((Entry->d_type == DT_LNK || Entry->d_type == DT_UNKNOWN) && ::fstatat(::dirfd(Dir), Entry->d_name, &Info, 0) == 0 && S_ISDIR(Info.st_mode));
				if (bFolder)
				{
					Names->emplace(Name.begin(), Name.end());
				}
			}
			::closedir(Dir);
		}
		return Names;
	}

	// The last reading of the package folder, kept while the kernel reports no change in it (one
	// read of the change notice, which is cheaper than walking the folder's path): an entry made,
	// removed or renamed there, or the folder itself (or, while it does not exist, its nearest
	// existing parent) changing, makes the next look read it again. Without change notices every
	// look reads the folder.
	class FPackageFolderWatch
	{
	public:
		// One instance serves the whole process. The language makes the first construction of the
		// local static thread-safe, and the mutex inside covers the use after that.
		static FPackageFolderWatch& Get()
		{
			static FPackageFolderWatch Watch;
			return Watch;
		}

		// Hands out a shared, read-only set. A caller may keep it after the lock is released,
		// because a later change puts a new set in Last and leaves the old one as it was.
		std::shared_ptr<const FFolderNames> Names(const std::string& Folder)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			// The notice queue is opened on the first call and tried once. If that fails, Notices
			// stays -1 and this call and the later ones read the folder directly.
			if (!bTried)
			{
				bTried = true;
				// IN_NONBLOCK is what lets Drain read until the queue is empty. A blocking read
				// there would hang on an empty queue while the mutex is held.
				Notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
			}
			if (Notices < 0)
			{
				return ReadFolderNames(Folder);
			}
			// The order of the tests matters: Drain consumes notices, so it runs last, when the
			// kept set would otherwise be returned. When it reports a change, control falls
			// through to a new reading, so the consumed notice is acted on. Without a valid watch
			// the kept set is not used.
			if (Last && Folder == LastFolder && WatchId >= 0 && !Drain())
			{
				return Last;
			}
			// The watch comes first and the notices so far are dropped before the reading: whatever
			// changes after this point is seen by a later look.
			WatchFolder(Folder);
			// Removing the old watch queues a notice of its own (IN_IGNORED). Left in the queue,
			// it would make the next look read the folder again for nothing.
			Drain();
			Last = ReadFolderNames(Folder);
			LastFolder = Folder;
			return Last;
		}

	private:
		~FPackageFolderWatch()
		{
			// Closing the inotify descriptor also drops the watches that belong to it, so WatchId
			// needs no separate removal.
			if (Notices >= 0)
			{
				::close(Notices);
			}
		}

		// Reads every pending notice; true when there was one (or reading failed).
		bool Drain()
		{
			// Asking how much is pending costs the kernel less than a read that finds nothing.
			int Pending = 0;
			// If the ioctl itself fails, the read below decides.
			if (::ioctl(Notices, FIONREAD, &Pending) == 0 && Pending == 0)
			{
				return false;
			}
			// The notices are counted as one "something changed" and not parsed, so their content
			// is dropped. The buffer must still have room for at least one notice with the longest
			// file name, or read would fail with EINVAL.
			alignas(inotify_event) char Buffer[4096];
			bool bAny = false;
			for (;;)
			{
				const ssize_t Read = ::read(Notices, Buffer, sizeof(Buffer));
				if (Read > 0)
				{
					bAny = true;
					// Goes round again until the queue is empty, so that a burst of changes larger
					// than the buffer costs one new reading and not several.
					continue;
				}
				// On a non-blocking descriptor an empty queue shows up as EAGAIN, and then bAny
				// alone decides. An unexpected error counts as a change, which costs one extra
				// reading instead of keeping a list that may be out of date.
				return bAny || (Read < 0 && errno != EAGAIN && errno != EINTR);
			}
		}

		// Leaves one watch in place, on Folder or on its nearest existing ancestor. The caller
		// holds the mutex. If even the root cannot be watched, WatchId stays negative and Names
		// reads the folder at each call.
		void WatchFolder(const std::string& Folder)
		{
			if (WatchId >= 0)
			{
				::inotify_rm_watch(Notices, WatchId);
				WatchId = -1;
			}
			// IN_ONLYDIR makes the call fail when the path is not a directory, so a plain file of
			// that name is treated like a missing folder. The two SELF events report that the
			// watched folder itself was removed or moved.
			constexpr uint32_t Self = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
			// A rename inside the folder arrives as a MOVED_FROM and MOVED_TO pair, while a move
			// across its border gives just one of them, so both are asked for.
			WatchId = ::inotify_add_watch(Notices, Folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | Self);
			// A folder that does not exist yet: its nearest existing parent tells when a part of the
			// path appears.
			std::string Parent = Folder;
			// For "/data/x/Packages" the tries are "/data/x", then "/data", then "/", where the
			// length of 1 ends the loop. Once a missing part appears, the notice causes a new
			// look, which calls this again and moves the watch closer to the folder.
			while (WatchId < 0 && Parent.size() > 1)
			{
				// The search starts at size - 2 to step over a trailing slash: in "/a/b/" it finds
				// the slash at index 2 and gives "/a".
				const size_t Slash = Parent.find_last_of('/', Parent.size() - 2);
				Parent = Slash == std::string::npos || Slash == 0 ? std::string("/") : Parent.substr(0, Slash);
				// Creation and moves into the ancestor are enough here, since what is awaited is
				// the next part of the path appearing.
				WatchId = ::inotify_add_watch(Notices, Parent.c_str(), IN_CREATE | IN_MOVED_TO | Self);
			}
		}

		// Guards the members below. Names takes it, and Drain and WatchFolder rely on it being
		// held.
		std::mutex Mutex;
		bool bTried = false;
		int Notices = -1;
		// -1 while there is no watch. It may refer to an ancestor of LastFolder, so a valid value
		// does not mean that the folder exists.
		int WatchId = -1;
		std::string LastFolder;
		// Replaced as a whole and not edited, because sets handed out earlier may still be in use
		// on other threads.
		std::shared_ptr<const FFolderNames> Last;
	};

	// The package folders of the library (DATA/Packages) for a whole list of items while it lives on
	// this thread; without one, each item looks at the disk itself.
	class FPackageFolderListing
	{
	public:
		// Remembers the listing that was active before, so that nested listings work and the outer
		// one comes back when the inner one ends. Use it as a local variable: the destructor has
		// to run on the same thread and in reverse order of construction.
		FPackageFolderListing() : Previous(Current)
		{
			// The folder's path, made again only when the data directory changes.
			thread_local FString ForDirectory;
			// Kept as UTF-8 beside the text it was made from, so a listing normally skips joining
			// and converting the path.
			thread_local std::string Folder;
			const FString DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
			// Compares the exact units, because the equality operator of FString ignores case and
			// would take two directories that differ just in case for the same one.
			if (Folder.empty() || DataDirectory.Len() != ForDirectory.Len()
				|| std::memcmp(*DataDirectory, *ForDirectory, size_t(DataDirectory.Len()) * sizeof(TCHAR)) != 0)
			{
				ForDirectory = DataDirectory;
				// The converted text lives in a temporary that ends with this statement, so it is
				// copied into the std::string right here.
				Folder = TCHAR_TO_UTF8(*(DataDirectory + TEXT("/Packages")));
			}
			// Taken once for the life of the listing: the items of one list are judged against the
			// same snapshot, even if a folder appears or goes away meanwhile.
			Names = FPackageFolderWatch::Get().Names(Folder);
			Current = this;
		}
		~FPackageFolderListing() { Current = Previous; }
		FPackageFolderListing(const FPackageFolderListing&) = delete;
		FPackageFolderListing& operator=(const FPackageFolderListing&) = delete;

		// Null when no listing lives on this thread. PackageFolderExists then checks the disk
		// itself.
		static const FPackageFolderListing* Active() { return Current; }
		bool IsEmpty() const { return Names->empty(); }
		// Searches with a view of the name's own units, so nothing is allocated. The match is
		// case-sensitive, and the view requires TCHAR to be char16_t.
		bool Contains(const FString& Name) const { return Names->find(std::u16string_view(*Name, Name.Len())) != Names->end(); }

	private:
		// Shares ownership, so the set outlives a replacement of the watcher's last reading by
		// another thread.
		std::shared_ptr<const FFolderNames> Names;
		const FPackageFolderListing* Previous;
		// Points at an object on the stack of this thread. It stays valid because the destructor
		// puts the earlier pointer back.
		static thread_local const FPackageFolderListing* Current;
	};
	thread_local const FPackageFolderListing* FPackageFolderListing::Current = nullptr;

	// True when the identifier names an existing package folder under the data directory.
	bool PackageFolderExists(const FString& Guid)
	{
		if (const FPackageFolderListing* Listing = FPackageFolderListing::Active())
		{
			// An empty library has no folder to match, whatever the name.
			return !Listing->IsEmpty() && VornicSavedPackage::IsSafeFolderName(Guid) && Listing->Contains(Guid);
		}
		// The name is checked before it becomes part of a path. The listing branch above makes the
		// same check, so both branches refuse the same names.
		if (!VornicSavedPackage::IsSafeFolderName(Guid))
		{
			return false;
		}
		return FPaths::DirectoryExists(FVornicPathsManager::Get()->GetDataDirectory() + TEXT("/Packages/") + Guid + TEXT("/"));
	}

	// Gives the status bits for an item that the server reported: the cloud bit always, the saved
	// bit when its package folder exists and IsCurrent accepts the record. Guid has to be filled
	// in before the call.
	int32 CloudStatus(const FVRPackageMetaData& MetaData)
	{
		// Asking for the folder first spares the IsCurrent call for items that are not on this
		// device.
		if (!PackageFolderExists(MetaData.Guid))
		{
			return StatusCloud;
		}
		FString Explanation;
		return VornicSavedPackage::IsCurrent(MetaData, Explanation) ? (StatusCloud | StatusSaved) : StatusCloud;
	}

	// The item's resource date (Value: its "resource_updated_date", null when missing), else Created.
	FString ServerUpdateDate(const TSharedPtr<FJsonValue>& Value, const FString& Created)
	{
		// The texts "Empty" and "None" count as no date, matched in exact case; the length tests
		// just save most of the comparisons. With Created "2024-01-02", the value "None" gives
		// "2024-01-02", while a value of "2024-03-05" is returned as it is.
		if (Value.IsValid())
		{
			FString Updated = ValueStr(Value);
			const int32 Len = Updated.Len();
			if (Len != 0 && !(Len == 5 && Updated.Equals(TEXT("Empty"), ESearchCase::CaseSensitive)) && !(Len == 4 && Updated.Equals(TEXT("None"), ESearchCase::CaseSensitive)))
			{
				return Updated;
			}
		}
		return Created;
	}

	// ApplyThumbnail calls this for names of fifteen characters only. A new placeholder name of
	// another length needs that test changed as well.
	bool IsPlaceholderThumbnail(const FString& Base)
	{
		return Base.Equals(TEXT("default_catalog"), ESearchCase::IgnoreCase) || Base.Equals(TEXT("default_package"), ESearchCase::IgnoreCase);
	}

	// Adds the thumbnail resource and image id; false for the two placeholder pictures. The base
	// name and the extension are those of BaseName and FileExtension, found in one look at the text.
	bool ApplyThumbnail(const FString& Thumbnail, FVRPackageMetaData& MetaData)
	{
		// For "img/pic.v2.jpg" the length is 14, Start becomes 4 and Dot 10, so the id is the six
		// units "pic.v2" and the extension is "jpg".
		const TCHAR* Text = *Thumbnail;
		const int32 Len = Thumbnail.Len();
		int32 Start = Len;
		while (Start > 0 && Text[Start - 1] != '/' && Text[Start - 1] != '\\')
		{
			--Start;
		}
		// The search for the dot stops at Start, so a dot in a directory name is not taken for an
		// extension: "a.b/pic" gives the id "pic" and an empty extension.
		int32 Dot = Len - 1;
		while (Dot >= Start && Text[Dot] != '.')
		{
			--Dot;
		}
		const bool bHasDot = Dot >= Start;
		FVRPackageResourcesData Resource;
		Resource.Id = FString((bHasDot ? Dot : Len) - Start, Text + Start);
		// Both placeholder names are fifteen characters long.
		if (Resource.Id.Len() == 15 && IsPlaceholderThumbnail(Resource.Id))
		{
			// MetaData is still untouched at this point, so a placeholder leaves no image id and
			// no resource behind.
			return false;
		}
		// Copied before Resource is moved into the map on the next line, which would leave its Id
		// empty.
		MetaData.ImageID = Resource.Id;
		MetaData.Resources.Add(bHasDot ? FString(Len - Dot - 1, Text + Dot + 1) : FString(), MoveTemp(Resource));
		return true;
	}

	bool FlagIsOne(const TSharedPtr<FJsonObject>& Item, const TCHAR* Key) { return Int(Item, Key) == 1; }

	// Decides two things that must agree: whether CanDownloadModel marks its request as shared,
	// and which path OnCanDownloadGetResponse takes from the answer.
	bool IsSharedItem(const FVRPackageMetaData& MetaData)
	{
		return (MetaData.ModelType & TypeLesson) != 0 || MetaData.Category == EModelCategory::eSHARED || MetaData.Category == EModelCategory::eVORNIC_MODELS;
	}

	// ---- listings ----

	template <typename CommandType, EModelCategory Category, bool bSkipNonObjects = false>
	void OnItemList(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command, const TCHAR* ArrayKey)
	{
		// Shared by the listing commands. When Accept turns the answer down, OnSuccess is not
		// called; an accepted answer with no items still reaches OnSuccess with an empty list.
		if (!Accept(Answer, *Command))
		{
			return;
		}
		// The parent identifier is empty for a top-level listing, which makes the reader mark each
		// item as shown on the main level.
		const TArray<TSharedPtr<FModelsRetrievedItem>> Items =
			FVornicRestManager::Get().ProcessContentItems(Arr(Answer, ArrayKey), FString(), Category, bSkipNonObjects);
		Command->OnSuccess.ExecuteIfBound(Items);
	}

	void OnGetUserContent(const TSharedPtr<FJsonObject>& A, const TSharedPtr<FGetUserContentCommand>& C) { OnItemList<FGetUserContentCommand, EModelCategory::eUSER>(A, C, TEXT("data")); }
	void OnGetSharedContent(const TSharedPtr<FJsonObject>& A, const TSharedPtr<FGetSharedContentCommand>& C) { OnItemList<FGetSharedContentCommand, EModelCategory::eSHARED>(A, C, TEXT("data")); }
	// The one listing that drops array entries that are not objects. In the others such an entry
	// becomes an empty item, so the result has as many items as the array.
	void OnGetVornicContent(const TSharedPtr<FJsonObject>& A, const TSharedPtr<FGetVornicContentCommand>& C) { OnItemList<FGetVornicContentCommand, EModelCategory::eVORNIC_MODELS, true>(A, C, TEXT("data")); }
	void OnGetStoreContent(const TSharedPtr<FJsonObject>& A, const TSharedPtr<FGetStoreContentCommand>& C) { OnItemList<FGetStoreContentCommand, EModelCategory::eSTORE>(A, C, TEXT("data")); }
	// Its array sits under "purchased_models" and not under "data" as in the listings above.
	void OnGetPurchasedModels(const TSharedPtr<FJsonObject>& A, const TSharedPtr<FGetPurchasedPackagesCommand>& C) { OnItemList<FGetPurchasedPackagesCommand, EModelCategory::ePURCHASED>(A, C, TEXT("purchased_models")); }

	// True when the answer holds the list at all.
	bool AppendStrings(const TSharedPtr<FJsonObject>& Answer, const TCHAR* Key, TArray<FString>& Out)
	{
		// Adds to Out without clearing it, so that several lists of the answer can be gathered in
		// one array.
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, Key))
		{
			Out.Add(ValueStr(Value));
		}
		// Tells an empty list (true) from an absent one (false), a difference that Out alone
		// cannot show.
		return Answer.IsValid() && Answer->HasTypedField<EJson::Array>(Key);
	}

	void OnGetAllOnlineUserContentGuids(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetOnlineContentCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<FString> User, Shared, Public, Versions, Purchases, Store;
		// One bit for each output list: 0 user, 1 shared, 2 public, 3 versions, 4 purchases, 5
		// store. An answer with just "courses" and "store_models" gives 1 + 32 = 33.
		uint8 Present = 0;
		// Bits are only added, so a list made of several keys counts as present when at least one
		// of them is in the answer.
		const auto Mark = [&Present](bool bPresent, int32 List) { Present |= bPresent ? uint8(1u << List) : uint8(0); };
		if (Command->bUserContent)
		{
			Mark(AppendStrings(Answer, TEXT("user_contents"), User), 0);
			Mark(AppendStrings(Answer, TEXT("courses"), User), 0);
			Mark(AppendStrings(Answer, TEXT("lessons"), User), 0);
			Mark(AppendStrings(Answer, TEXT("shared_contents"), Shared), 1);
			Mark(AppendStrings(Answer, TEXT("shared_courses"), Shared), 1);
			Mark(AppendStrings(Answer, TEXT("public_models"), Public), 2);
			Mark(AppendStrings(Answer, TEXT("user_versions"), Versions), 3);
			Mark(AppendStrings(Answer, TEXT("purchased_models"), Purchases), 4);
		}
		else
		{
			// This answer fills Public from another key but uses the same bit. The user, shared,
			// version and purchase lists stay empty, with their bits clear.
			Mark(AppendStrings(Answer, TEXT("vornic_models"), Public), 2);
		}
		Mark(AppendStrings(Answer, TEXT("store_models"), Store), 5);
		Mark(AppendStrings(Answer, TEXT("store_catalogs"), Store), 5);
		// Set before the callback runs, so that the receiver can tell a list that is empty from
		// one the server did not send.
		Command->ListsPresent = Present;
		Command->OnSuccess.ExecuteIfBound(User, Shared, Public, Versions, Purchases, Store);
	}

	// ---- create, read, modify ----

	void OnAddContent(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FAddContentCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			// Hands back the record that the command carried in, not one read from the answer.
			Command->OnSuccess.ExecuteIfBound(Command->MetaData);
		}
	}

	void OnModifyContent(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FModifyContentCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Command->MetaData);
		}
	}

	void OnGetContent(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetContentCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const TSharedPtr<FJsonObject> Data = Obj(Answer, TEXT("data"));
		TSharedPtr<FVRPackageMetaData> MetaData = MakeShared<FVRPackageMetaData>();
		MetaData->Date = Str(Data, TEXT("created_date"));
		MetaData->Description = Str(Data, TEXT("description"));
		MetaData->Title = Str(Data, TEXT("title"));
		MetaData->Guid = Str(Data, TEXT("guid"));
		MetaData->Publisher = Str(Data, TEXT("publisher"));
		// Here a missing flag is written as false, unlike in ProcessContentItem, where a missing
		// flag keeps the record's default.
		MetaData->bHasPermission = Has(Data, TEXT("has_permission")) && FlagIsOne(Data, TEXT("has_permission"));
		MetaData->bHasVersion = Has(Data, TEXT("has_version")) && FlagIsOne(Data, TEXT("has_version"));
		MetaData->bShowMain = Has(Data, TEXT("is_main")) && FlagIsOne(Data, TEXT("is_main"));
		MetaData->bIsDonated = Bool(Data, TEXT("donated"));
		// Date must already be set, since it is the fallback when the answer has no usable
		// resource date.
		MetaData->ResourceUpdatedDate = ServerUpdateDate(Field(Data, TEXT("resource_updated_date")), MetaData->Date);
		MetaData->Status = CloudStatus(*MetaData);
		// Type and category are fixed for this command and are not read from the answer.
		MetaData->ModelType = TypePackage;
		MetaData->Category = EModelCategory::eSHARED;
		if (Has(Data, TEXT("tags")))
		{
			for (const TSharedPtr<FJsonValue>& Tag : Arr(Data, TEXT("tags")))
			{
				MetaData->Tags.Add(ValueStr(Tag));
			}
		}
		const FString Thumbnail = Str(Data, TEXT("thumbnail"));
		// For a placeholder picture no thumbnail row is added to the database.
		if (ApplyThumbnail(Thumbnail, *MetaData))
		{
			FVornicDatabaseManager::Get()->AddThumb(Thumbnail, Thumbnail, -1);
		}
		Command->OnSuccess.ExecuteIfBound(MetaData);
	}

	// Turns the stored kind into two flags: "sm" sets both, "360sim" and "vr360" set the first,
	// "vrsim" the second. Case is ignored. An item without a stored kind, or with another kind,
	// gets false for both.
	void StoredKindFlags(const FString& Guid, bool& bHas360, bool& bHasVR)
	{
		FString Kind;
		bHas360 = bHasVR = false;
		if (!FVornicDatabaseManager::Get()->Has_360sim(Guid, Kind))
		{
			return;
		}
		if (Kind.Equals(TEXT("sm"), ESearchCase::IgnoreCase))
		{
			bHas360 = bHasVR = true;
		}
		else if (Kind.Equals(TEXT("360sim"), ESearchCase::IgnoreCase) || Kind.Equals(TEXT("vr360"), ESearchCase::IgnoreCase))
		{
			bHas360 = true;
		}
		else if (Kind.Equals(TEXT("vrsim"), ESearchCase::IgnoreCase))
		{
			bHasVR = true;
		}
	}

	// Creates the item's cloud entry, its own catalogs that are not in the cloud first. Visited keeps
	// a cycle in the local catalog links from recursing for ever.
	void AddContentWithParents(const TSharedPtr<FAddContentCommand>& Command, TSet<FString>& Visited)
	{
		// Works depth first, so the requests of missing catalogs are issued ahead of the item's
		// own. For an item in catalog C, itself in catalog D, both known just locally, the order
		// is D, C, item. Command and its MetaData must not be null.
		const FVRPackageMetaData& Meta = *Command->MetaData;
		// Marked before the catalogs are walked, or two catalogs that contain each other would
		// recurse without end. The set is shared by the whole recursion, so a catalog reached by
		// two ways is also sent just once.
		Visited.Add(Meta.Guid);
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		TSharedPtr<FJsonObject> Body = NewBody();
		Body->SetStringField(TEXT("title"), Meta.Title);
		Body->SetStringField(TEXT("guid"), Meta.Guid);
		Body->SetStringField(TEXT("publisher"), Meta.Publisher);
		Body->SetStringField(TEXT("description"), Meta.Description);
		Body->SetStringField(TEXT("created_date"), Meta.Date);
		// The bit test sends a lesson as "item" and a course as "catalog". A record with neither
		// bit goes out without a content_type.
		if (Meta.ModelType & TypePackage)
		{
			Body->SetStringField(TEXT("content_type"), TEXT("item"));
		}
		else if (Meta.ModelType & TypeCatalog)
		{
			Body->SetStringField(TEXT("content_type"), TEXT("catalog"));
		}
		Body->SetBoolField(TEXT("donate"), Meta.bIsDonated);
		Body->SetArrayField(TEXT("tags"), StringValues(Meta.Tags));
		if (Meta.ModelType & TypePackage)
		{
			Body->SetStringField(TEXT("resource_file"), Meta.Guid + TEXT(".vrpackage"));
			Body->SetStringField(TEXT("resource_type"), TEXT("vrpackage"));
		}
		FString ThumbType, ThumbUrl;
		int32 ThumbSize = 0;
		// The name is sent just when the database has a row for the image, because the file
		// extension comes from that row: id "pic" with type "jpg" gives "pic.jpg".
		if (!Meta.ImageID.IsEmpty() && Database->GetThumb(Meta.ImageID, ThumbType, ThumbUrl, ThumbSize))
		{
			Body->SetStringField(TEXT("thumbnail_file"), Meta.ImageID + TEXT(".") + ThumbType);
		}
		TArray<FString> Catalogs;
		Database->GetItemCatalogs(Meta.Guid, Catalogs);
		for (const FString& CatalogGuid : Catalogs)
		{
			TSharedPtr<FVRPackageMetaData> Catalog = MakeShared<FVRPackageMetaData>();
			// Visited is asked first to avoid a needless database read. Of the catalogs found,
			// those in the user's own category and without the cloud bit are created; the others
			// are just referred to by identifier below.
			if (!Visited.Contains(CatalogGuid) && Database->GetVRPackage(CatalogGuid, Catalog, EModelCategory::eNONE, FString())
				&& Catalog->Category == EModelCategory::eUSER && (Catalog->Status & StatusCloud) == 0)
			{
				// Cleared so that adding an item does not donate the catalogs created along with
				// it.
				Catalog->bIsDonated = false;
				// Each catalog gets a command of its own with nothing but the record set, so the
				// callbacks of the original command concern the item alone.
				TSharedPtr<FAddContentCommand> Parent = MakeShared<FAddContentCommand>();
				Parent->MetaData = Catalog;
				AddContentWithParents(Parent, Visited);
			}
		}
		// The complete list goes out, including the catalogs that were already in the cloud.
		Body->SetArrayField(TEXT("catalogs_guids"), StringValues(Catalogs));
		Body->SetBoolField(TEXT("is_main"), Meta.bShowMain);
		bool bHas360 = false, bHasVR = false;
		StoredKindFlags(Meta.Guid, bHas360, bHasVR);
		Body->SetBoolField(TEXT("has_360"), bHas360);
		Body->SetBoolField(TEXT("has_vr"), bHasVR);
		// Comes after the recursion on purpose: sent earlier, the item would name catalogs whose
		// own requests had not been issued yet.
		Send(ERestCommand::AddContent, Command, FString(), Body, &OnAddContent);
	}

	// ---- transfer permissions ----

	// A grant without credentials cannot move a file: reported as the client's own failure.
	template <typename CommandType>
	bool CheckGrant(const TSharedPtr<FJsonObject>& Answer, const CommandType& Command)
	{
		// Both parts of the credentials are needed, so one empty value is enough to fail. Callers
		// run Accept first, so a rejected answer does not come through here.
		if (Str(Answer, TEXT("aws_access_key_id")).IsEmpty() || Str(Answer, TEXT("aws_secret_access_key")).IsEmpty())
		{
			Command.OnFailure.ExecuteIfBound(FString(TEXT("E_000004")));
			return false;
		}
		return true;
	}

	void OnCanDownloadGetResponse(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FCanProcessModelCommand>& Command)
	{
		if (!Accept(Answer, *Command) || !CheckGrant(Answer, *Command))
		{
			return;
		}
		// For a shared item the answer holds the complete key. Otherwise it is put together: path
		// "u1" and file name "a.vrpackage" give "u1/vrpackage/a.vrpackage".
		const FString Key = IsSharedItem(*Command->MetaData) ? Str(Answer, TEXT("downloading_shared_file_path"))
			: Str(Answer, TEXT("uploading_downloading_path")) + TEXT("/vrpackage/") + Str(Answer, TEXT("filename"));
		Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("aws_access_key_id")), Str(Answer, TEXT("aws_secret_access_key")), Str(Answer, TEXT("region")),
			Str(Answer, TEXT("bucket_name")), Key, Command->MetaData);
	}

	void OnCanUploadGetResponse(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FCanProcessModelCommand>& Command)
	{
		if (!Accept(Answer, *Command) || !CheckGrant(Answer, *Command))
		{
			return;
		}
		const FString Prefix = Str(Answer, TEXT("uploading_downloading_path"));
		// The avatar flag is tested first and so wins over the version flag. With path "u1", an
		// avatar of item "g" goes to "u1/avatar/g.vrpackage", a version "v" to
		// "u1/vrpackage/v.vrpackage" and a plain upload to "u1/vrpackage/g.vrpackage".
		const FString Key = Command->bAvatar ? Prefix + TEXT("/avatar/") + Command->MetaData->Guid + TEXT(".vrpackage")
			: Command->bVersion ? Prefix + TEXT("/vrpackage/") + Command->VersionGuid + TEXT(".vrpackage")
			: Prefix + TEXT("/vrpackage/") + Command->MetaData->Guid + TEXT(".vrpackage");
		Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("aws_access_key_id")), Str(Answer, TEXT("aws_secret_access_key")), Str(Answer, TEXT("region")),
			Str(Answer, TEXT("bucket_name")), Key, Command->MetaData);
	}

	void OnCanUploadThumbnailGetResponse(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FCanUploadThumbnailCommand>& Command)
	{
		if (!Accept(Answer, *Command) || !CheckGrant(Answer, *Command))
		{
			return;
		}
		// The key ends in the name held by the command, which the request did not send, and always
		// has the extension .jpg.
		Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("aws_access_key_id")), Str(Answer, TEXT("aws_secret_access_key")), Str(Answer, TEXT("region")),
			Str(Answer, TEXT("bucket_name")), Str(Answer, TEXT("uploading_downloading_path")) + TEXT("/thumbnail/") + Command->ThumbnailName + TEXT(".jpg"));
	}

	// ---- sharing and versions ----

	void OnGetSharedWith(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetSharedWithCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FUserListItem>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("contacts_shared_data")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			TSharedPtr<FUserListItem> Item = MakeShared<FUserListItem>();
			Item->Guid = Str(Entry, TEXT("contact_guids"));
			Item->Name = Str(Entry, TEXT("contact_names"));
			// Whatever is not "contact", a missing type included, is taken as a group.
			Item->Type = Str(Entry, TEXT("contact_type")).Equals(TEXT("contact"), ESearchCase::IgnoreCase) ? EContactType::Contact : EContactType::Group;
			List.Add(Item);
		}
		Command->OnSuccess.ExecuteIfBound(List, Bool(Answer, TEXT("has_permission")));
	}

	void OnGetItemVersions(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetItemVersionsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FVersionInfo>> Versions;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("data")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
			Version->EditorName = Str(Entry, TEXT("editor"));
			Version->Guid = Str(Entry, TEXT("guid"));
			Version->ItemGuid = Str(Entry, TEXT("content_guid"));
			Version->Url = Str(Entry, TEXT("url"));
			// Saved means here that the version's folder exists; unlike CloudStatus, it does not
			// ask whether the content is current. No listing is active, so each version is looked
			// up on the disk.
			Version->bIsSaved = PackageFolderExists(Version->Guid);
			Versions.Add(Version);
		}
		Command->OnSuccess.ExecuteIfBound(Versions);
	}

	// ---- catalog data ----

	FString CatalogDeviceKey()
	{
		// The first match wins: touch screen and desktop are decided by the device category, and
		// the headset type is looked at when neither applies. The keys are the same names that
		// GetVornicContent sends as flags.
		FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		const EDeviceCategory Category = Hardware->GetDeviceCategory();
		if (Category == EDeviceCategory::eTouchScreen)
		{
			return TEXT("is_mobile");
		}
		if (Category == EDeviceCategory::eDesktopComputer)
		{
			return TEXT("is_desktop");
		}
		const EAndroidVRDeviceType VRType = Hardware->GetDeviceData().AndroidVRType;
		if (VRType == EAndroidVRDeviceType::eOculusQuest || VRType == EAndroidVRDeviceType::eViveXR)
		{
			return TEXT("is_oculus");
		}
		// Both branches are spelled as FString because the conditional operator needs one common
		// type.
		return VRType == EAndroidVRDeviceType::ePico ? FString(TEXT("is_pico")) : FString();
	}

	void OnGetCatalogData(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetCatalogDataCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const bool bPublic = Command->Category == EModelCategory::eVORNIC_MODELS;
		const FString DeviceKey = CatalogDeviceKey();
		const TSharedPtr<FJsonObject> Data = Obj(Answer, TEXT("data"));
		const FString ParentGuid = Str(Data, TEXT("guid"));
		TArray<TSharedPtr<FModelsRetrievedItem>> Items;
		// Looks unused but is not: while it lives, PackageFolderExists finds it through Active()
		// for each item read in the loop, instead of going to the disk. It has to stay in scope
		// until the loop ends.
		const FPackageFolderListing Folders;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Data, TEXT("content")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			if (bPublic)
			{
				TArray<FString> Tags;
				// Entries of a public catalog are filtered here by the tag for this device,
				// ignoring case. An entry without a usable tag list is skipped. Other categories
				// are taken whole.
				if (!Entry->TryGetStringArrayField(TEXT("tags"), Tags) || !Tags.ContainsByPredicate([&](const FString& Tag) { return Tag.Equals(DeviceKey, ESearchCase::IgnoreCase); }))
				{
					continue;
				}
			}
			// With a parent identifier given, the item keeps its own is_main value instead of
			// being forced onto the main level.
			Items.Add(FVornicRestManager::Get().ProcessContentItem(Entry, ParentGuid, Command->Category));
		}
		Command->OnSuccess.ExecuteIfBound(Items);
	}
}

// ---- content item reader ----

namespace
{
	// The fields of a content item that the reader takes.
	namespace ItemField
	{
		// The order must match ItemFieldNames, as these values index both that table and the found
		// values. A new field needs an entry at the same place in both. The type is uint8 and 0xFF
		// is reserved as the end of a chain.
		enum : uint8
		{
		ContentCreatedDate,
		CreatedDate,
		ResourceUpdatedDate,
		Description,
		Title,
		Guid,
		Publisher,
		HasPermission,
		HasVersion,
		IsMain,
		Donated,
		RemainingAttempts,
		LessonGuid,
		IsOffline,
		SharedFrom,
		ContactGuid,
		ContentType,
		Tags,
		Thumbnail,
		ThumbnailSize,
		Has360,
		HasVR,
		VideoUrl,
		Website,
		PlatformType,
		ExpirationDate,
		Count
		};
	}

	// Each name must be lower-case and shorter than FNamesByLength::MaxLen. An entry left out
	// would be a null pointer, which the table's constructor reads when it measures the names.
	constexpr const TCHAR* ItemFieldNames[ItemField::Count] = {
		TEXT("content_created_date"),
		TEXT("created_date"),
		TEXT("resource_updated_date"),
		TEXT("description"),
		TEXT("title"),
		TEXT("guid"),
		TEXT("publisher"),
		TEXT("has_permission"),
		TEXT("has_version"),
		TEXT("is_main"),
		TEXT("donated"),
		TEXT("remaining_attempts"),
		TEXT("lesson_guid"),
		TEXT("is_offline"),
		TEXT("shared_from"),
		TEXT("contact_guid"),
		TEXT("content_type"),
		TEXT("tags"),
		TEXT("thumbnail"),
		TEXT("thumbnail_size"),
		TEXT("has_360"),
		TEXT("has_vr"),
		TEXT("video_url"),
		TEXT("website"),
		TEXT("platform_type"),
		TEXT("expiration_date"),
	};

	// The content item's fields, found in one walk over its object instead of a look-up by name
	// for each. A name matches as the object's own look-up matches it: the same length, and each
	// unit equal or equal once lower-cased (the names above are lower-case ASCII).
	class FItemFields
	{
	public:
		// Keeps pointers into the object's own map and copies no values, so the object has to
		// outlive this reader and must not be changed while it is in use. A null item leaves each
		// field unset.
		explicit FItemFields(const TSharedPtr<FJsonObject>& Item)
		{
			if (!Item.IsValid())
			{
				return;
			}
			const FNamesByLength& Names = NamesByLength();
			for (const auto& Pair : Item->Values)
			{
				const int32 Len = Pair.Key.Len();
				// Guards the index into First below. A key this long cannot match, as the known
				// names are shorter.
				if (Len >= FNamesByLength::MaxLen)
				{
					continue;
				}
				const TCHAR* Name = *Pair.Key;
				// Walks just the names of the same length. The key "thumbnail" has nine units, as
				// has "publisher", which comes first in the chain and fails on its first unit; the
				// next index then matches.
				for (uint8 Index = Names.First[Len]; Index != FNamesByLength::None; Index = Names.Next[Index])
				{
					if (SameName(Name, ItemFieldNames[Index], Len))
					{
						Found[Index] = &Pair.Value;
						break;
					}
				}
			}
		}

		// The field's value; a null pointer when the item does not have it.
		const TSharedPtr<FJsonValue>& operator[](uint8 Index) const { return Found[Index] ? *Found[Index] : NoValue; }

	private:
		// The field names of each length, as chains of indices.
		struct FNamesByLength
		{
			// Longer than the longest known name, "resource_updated_date" with 21 units. A name of
			// 32 units or more would be written past the end of First.
			static constexpr int32 MaxLen = 32;
			static constexpr uint8 None = 0xFF;
			uint8 First[MaxLen];
			uint8 Next[ItemField::Count];

			FNamesByLength()
			{
				std::fill(std::begin(First), std::end(First), None);
				// Runs backwards because each name is put at the front of its chain, which leaves
				// the chains in the order of the enum.
				for (int32 Index = ItemField::Count - 1; Index >= 0; --Index)
				{
					const int32 Len = int32(std::char_traits<TCHAR>::length(ItemFieldNames[Index]));
					Next[Index] = First[Len];
					First[Len] = uint8(Index);
				}
			}
		};

		static const FNamesByLength& NamesByLength()
		{
			// Built on first use and shared afterwards; it is read-only, so threads need no lock.
			static const FNamesByLength Names;
			return Names;
		}

		// The usual spelling is the very same one: a first unit that differs in more than case
		// rules the name out at once, and the same units compare in one go.
		static bool SameName(const TCHAR* Name, const TCHAR* Lower, int32 Len)
		{
			// Both texts have exactly Len units, since the name came from the chain of that
			// length, and Len is at least 1 because no known name is empty.
			if (Name[0] != Lower[0] && FChar::ToLower(Name[0]) != Lower[0])
			{
				return false;
			}
			// Four units at a time, then the rest (the names are short: no call to a library compare).
			int32 Same = 0;
			// Four 16-bit units fill one uint64, and memcpy reads them without an alignment
			// requirement. "publisher" takes two such steps and then one single unit.
			for (; Same + 4 <= Len; Same += 4)
			{
				uint64 A, B;
				std::memcpy(&A, Name + Same, sizeof(A));
				std::memcpy(&B, Lower + Same, sizeof(B));
				if (A != B)
				{
					break;
				}
			}
			while (Same < Len && Name[Same] == Lower[Same])
			{
				++Same;
			}
			if (Same == Len)
			{
				return true;
			}
			// The units before Same are known to be equal, so the case-folding pass starts there.
			// "Title" stops at 0 in the steps above and passes here, because its T lower-cases to
			// t.
			for (int32 I = Same; I < Len; ++I)
			{
				if (Name[I] != Lower[I] && FChar::ToLower(Name[I]) != Lower[I])
				{
					return false;
				}
			}
			return true;
		}

		// Gives the index operator something to refer to for a missing field, so it can return a
		// reference in both cases.
		static const TSharedPtr<FJsonValue> NoValue;
		const TSharedPtr<FJsonValue>* Found[ItemField::Count] = {};
	};
	const TSharedPtr<FJsonValue> FItemFields::NoValue;
}

// Several steps rely on earlier ones: the resource date falls back on Date, the status needs Guid,
// the thumbnail look-up needs ImageID, and the 360 and VR flags need ModelType. ParentGuid is just
// tested for being empty.
TSharedPtr<FModelsRetrievedItem> FVornicRestManager::ProcessContentItem(const TSharedPtr<FJsonObject>& InItem, FString ParentGuid, EModelCategory Category)
{
	// A missing object reads as an empty one.
	const FItemFields Item(InItem);
	TSharedPtr<FModelsRetrievedItem> Result = MakeShared<FModelsRetrievedItem>();
	// The record is made in its place: no pointer copies to hand it over.
	Result->MetaData = MakeShared<FVRPackageMetaData>();
	FVRPackageMetaData* const Meta = Result->MetaData.Get();

	// A purchase is dated by its content's creation when the item says.
	const TSharedPtr<FJsonValue>* Created = &Item[ItemField::CreatedDate];
	if (Category == EModelCategory::ePURCHASED)
	{
		if (const TSharedPtr<FJsonValue>& ContentCreated = Item[ItemField::ContentCreatedDate])
		{
			// This is the address of the value inside the item, or of the shared empty value, not
			// of a local, so it stays valid after the block.
			Created = &ContentCreated;
		}
	}
	Meta->Date = ValueStr(*Created);
	Meta->ResourceUpdatedDate = ServerUpdateDate(Item[ItemField::ResourceUpdatedDate], Meta->Date);
	Meta->Description = ValueStr(Item[ItemField::Description]);
	Meta->Title = ValueStr(Item[ItemField::Title]);
	Meta->Guid = ValueStr(Item[ItemField::Guid]);
	Meta->Publisher = ValueStr(Item[ItemField::Publisher]);
	// Flags and numbers that the item leaves out keep the record's defaults.
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::HasPermission])
	{
		Meta->bHasPermission = ValueInt(Value) == 1;
	}
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::HasVersion])
	{
		Meta->bHasVersion = ValueInt(Value) == 1;
	}
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::IsMain])
	{
		Meta->bShowMain = ValueInt(Value) == 1;
	}
	Meta->Category = Category;
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::Donated])
	{
		Meta->bIsDonated = ValueBool(Value);
	}
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::RemainingAttempts])
	{
		Result->RemainingAttempts = ValueInt(Value);
	}
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::LessonGuid])
	{
		Meta->LessonGuid = ValueStr(Value);
	}
	if (const TSharedPtr<FJsonValue>& Value = Item[ItemField::IsOffline])
	{
		Meta->bIsOffline = ValueBool(Value);
	}
	if (Category == EModelCategory::eSHARED)
	{
		Meta->SharedFromName = ValueStr(Item[ItemField::SharedFrom]);
		Meta->SharedFromGuid = ValueStr(Item[ItemField::ContactGuid]);
	}
	else
	{
		// Outside the shared category "-1" marks that there is no sender.
		Meta->SharedFromName = TEXT("-1");
		Meta->SharedFromGuid = TEXT("-1");
	}
	Meta->Status = CloudStatus(*Meta);

	if (Category == EModelCategory::eVORNIC_MODELS)
	{
		// Items of this category are packages whatever their content_type says.
		Meta->ModelType = TypePackage;
	}
	else
	{
		const FString& ContentType = ValueText(Item[ItemField::ContentType]);
		// Lessons and courses get the package or catalog bit as well, so code that tests those
		// bits handles them too. An unknown or missing type gives 0, which matches none of the
		// tests.
		Meta->ModelType = ContentType.Equals(TEXT("item"), ESearchCase::IgnoreCase) ? TypePackage
			: ContentType.Equals(TEXT("catalog"), ESearchCase::IgnoreCase) ? TypeCatalog
			: ContentType.Equals(TEXT("lesson"), ESearchCase::IgnoreCase) ? (TypePackage | TypeLesson)
			: ContentType.Equals(TEXT("course"), ESearchCase::IgnoreCase) ? (TypeCatalog | TypeCourse) : 0;
	}

	if (const TSharedPtr<FJsonValue>& Tags = Item[ItemField::Tags])
	{
		const TArray<TSharedPtr<FJsonValue>>& Values = ValueArr(Tags);
		Meta->Tags.Reserve(Values.Num());
		for (const TSharedPtr<FJsonValue>& Tag : Values)
		{
			Meta->Tags.Add(ValueStr(Tag));
		}
	}
	FString Thumbnail = ValueStr(Item[ItemField::Thumbnail]);
	// The result is not needed here: a placeholder leaves ImageID as it was, and its text can
	// still be handed on as the thumbnail address below.
	ApplyThumbnail(Thumbnail, *Meta);

	if (ParentGuid.IsEmpty())
	{
		// Overrides what is_main said: an item without a parent catalog would otherwise have no
		// place where it is shown.
		Meta->bShowMain = true;
	}

	const int32 ServerThumbSize = ValueInt(Item[ItemField::ThumbnailSize]);
	FString StoredType, StoredUrl;
	int32 StoredSize = 0;
	// The image id is already a base name unless it still holds a dot. Without a database there is
	// no stored row to look for.
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The database is asked just when it is initialized. Without a row StoredSize keeps its 0,
	// which is why bRow is tested along with the size below.
	const bool bRow = Database->IsDBInitialized()
		&& Database->GetThumb(Meta->ImageID.Contains(TEXT(".")) ? BaseName(Meta->ImageID) : Meta->ImageID, StoredType, StoredUrl, StoredSize);
	// A picture counts as unchanged when its size is the same: stored 5120 against 5120 from the
	// server needs no update, while 6000, or no stored row, hands out the address and the new
	// size.
	if (bRow && StoredSize == ServerThumbSize)
	{
		Result->bUpdateThumbnail = false;
	}
	else
	{
		Result->bUpdateThumbnail = true;
		// Thumbnail may be moved from because nothing below reads it.
		Result->ThumbnailUrl = MoveTemp(Thumbnail);
		Result->ThumbnailSize = ServerThumbSize;
	}

	// The bit test lets lessons through as well. Catalogs and items of unknown type keep the
	// defaults.
	if (Meta->ModelType & TypePackage)
	{
		Result->bHas360 = ValueBool(Item[ItemField::Has360]);
		Result->bHasVR = ValueBool(Item[ItemField::HasVR]);
	}
	if (Category == EModelCategory::eSTORE)
	{
		Meta->VideoUrl = ValueStr(Item[ItemField::VideoUrl]);
		Meta->StoreUrl = ValueStr(Item[ItemField::Website]);
		Meta->PlatformType = ValueInt(Item[ItemField::PlatformType]);
	}
	if (Category == EModelCategory::ePURCHASED)
	{
		const FString Expiration = ValueStr(Item[ItemField::ExpirationDate]);
		if (!Expiration.IsEmpty())
		{
			FDateTime Date;
			// A text that cannot be parsed gives the zero date, while an empty or missing one
			// leaves the record's default alone.
			Meta->ExpirationDate = ParseNumbers(Expiration, Date) ? Date : FDateTime(0);
		}
	}
	return Result;
}

TArray<TSharedPtr<FModelsRetrievedItem>> FVornicRestManager::ProcessContentItems(const TArray<TSharedPtr<FJsonValue>>& Values,
	const FString& ParentGuid, EModelCategory Category, bool bSkipNonObjects)
{
	// Covers the whole list with one look at the package folder; ProcessContentItem reaches it
	// through the thread's active listing, so it must live until the loop is done.
	const FPackageFolderListing Folders;
	TArray<TSharedPtr<FModelsRetrievedItem>> Items;
	Items.Reserve(Values.Num());
	for (const TSharedPtr<FJsonValue>& Value : Values)
	{
		if (bSkipNonObjects && !IsObject(Value))
		{
			continue;
		}
		// The item's own object, without a copy of its pointer; anything else reads as an empty item.
		static const TSharedPtr<FJsonObject> NoObject;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		// The kind is checked before Value is dereferenced. On success Object points at the
		// pointer held by the value itself, which stays alive as long as Values does.
		if (!IsObject(Value) || !Value->TryGetObject(Object) || !Object)
		{
			Object = &NoObject;
		}
		Items.Add(ProcessContentItem(*Object, ParentGuid, Category));
	}
	return Items;
}

// ---- listings ----

void FVornicRestManager::GetUserContent(TSharedPtr<FGetUserContentCommand> Command)
{
	Send(ERestCommand::GetUserContent, Command, FString(), nullptr, &OnGetUserContent);
}

void FVornicRestManager::GetSharedContent(TSharedPtr<FGetSharedContentCommand> Command)
{
	Send(ERestCommand::GetSharedContent, Command, FString(), nullptr, &OnGetSharedContent);
}

void FVornicRestManager::GetStoreSharedContent(TSharedPtr<FGetSharedContentCommand> Command)
{
	// Uses the handler of GetSharedContent, so these items are also read with the shared category
	// and get their sender's name and identifier.
	Send(ERestCommand::GetStoreSharedContent, Command, FString(), nullptr, &OnGetSharedContent);
}

void FVornicRestManager::GetVornicContent(TSharedPtr<FGetVornicContentCommand> Command)
{
	const FDeviceData Device = FVornicHardwareManager::Get()->GetDeviceData();
	TSharedPtr<FJsonObject> Body = NewBody();
	// The flags are worked out independently, the first two from the device category and the other
	// two from the headset type, whereas CatalogDeviceKey settles on a single one.
	Body->SetBoolField(TEXT("is_desktop"), Device.DeviceCategory == EDeviceCategory::eDesktopComputer);
	Body->SetBoolField(TEXT("is_mobile"), Device.DeviceCategory == EDeviceCategory::eTouchScreen);
	Body->SetBoolField(TEXT("is_oculus"), Device.AndroidVRType == EAndroidVRDeviceType::eOculusQuest || Device.AndroidVRType == EAndroidVRDeviceType::eViveXR);
	Body->SetBoolField(TEXT("is_pico"), Device.AndroidVRType == EAndroidVRDeviceType::ePico);
	Send(ERestCommand::GetVornicContent, Command, FString(), Body, &OnGetVornicContent);
}

void FVornicRestManager::GetStoreContent(TSharedPtr<FGetStoreContentCommand> Command)
{
	Send(ERestCommand::GetStoreContent, Command, FString(), nullptr, &OnGetStoreContent);
}

void FVornicRestManager::GetPurchasedModels(TSharedPtr<FGetPurchasedPackagesCommand> Command)
{
	Send(ERestCommand::GetPurchasedModels, Command, FString(), nullptr, &OnGetPurchasedModels);
}

void FVornicRestManager::GetAllOnlineUserContentGuids(TSharedPtr<FGetOnlineContentCommand> Command)
{
	// The handler reads bUserContent again to know which keys to expect, so the flag must not
	// change while the request is under way.
	Send(Command->bUserContent ? ERestCommand::GetAllOnlineUserContentGuids : ERestCommand::GetAllOnlineVornicContentGuids, Command, FString(), nullptr,
		&OnGetAllOnlineUserContentGuids);
}

// ---- create, read, modify ----

void FVornicRestManager::AddContent(TSharedPtr<FAddContentCommand> Command)
{
	// Returns without calling either callback, so a caller that waits for one has to pass a
	// command with a record.
	if (!Command.IsValid() || !Command->MetaData.IsValid())
	{
		return;
	}
	TSet<FString> Visited;
	AddContentWithParents(Command, Visited);
}

void FVornicRestManager::GetContent(TSharedPtr<FGetContentCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	Send(ERestCommand::GetContent, Command, Enc(Command->ContentGuid), nullptr, &OnGetContent);
}

void FVornicRestManager::ModifyContent(TSharedPtr<FModifyContentCommand> Command)
{
	if (!Command.IsValid() || !Command->MetaData.IsValid())
	{
		return;
	}
	const FVRPackageMetaData& Meta = *Command->MetaData;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("title"), Meta.Title);
	Body->SetStringField(TEXT("description"), Meta.Description);
	Body->SetBoolField(TEXT("donate"), Meta.bIsDonated);
	TSet<FString> Visited;
	// Seeded with the item's own identifier, so that a catalog link leading back to the item does
	// not create it again.
	Visited.Add(Meta.Guid);
	for (const FString& CatalogGuid : Command->CatalogGuids)
	{
		TSharedPtr<FVRPackageMetaData> Catalog = MakeShared<FVRPackageMetaData>();
		// Creates the listed catalogs that lack the cloud bit, together with their own missing
		// parents. Visited is shared between the passes, so a catalog already created as someone's
		// parent is not sent twice.
		if (!Visited.Contains(CatalogGuid) && Database->GetVRPackage(CatalogGuid, Catalog, EModelCategory::eNONE, FString()) && (Catalog->Status & StatusCloud) == 0)
		{
			TSharedPtr<FAddContentCommand> Parent = MakeShared<FAddContentCommand>();
			Parent->MetaData = Catalog;
			AddContentWithParents(Parent, Visited);
		}
	}
	// Sent after the loop above has issued the requests for the missing catalogs, so the list
	// names no catalog ahead of its own request.
	Body->SetArrayField(TEXT("catalogs_guids"), StringValues(Command->CatalogGuids));
	Body->SetArrayField(TEXT("tags"), StringValues(Meta.Tags));
	Body->SetBoolField(TEXT("is_main"), Meta.bShowMain);
	FString ThumbType, ThumbUrl;
	int32 ThumbSize = 0;
	// The picture's name is sent just when the caller asked for a new thumbnail and the database
	// knows the image.
	if (Command->bUpdateThumbnail && Database->GetThumb(Meta.ImageID, ThumbType, ThumbUrl, ThumbSize))
	{
		Body->SetStringField(TEXT("thumbnail_file"), Meta.ImageID + TEXT(".jpg"));
	}
	Send(ERestCommand::ModifyContent, Command, Enc(Meta.Guid), Body, &OnModifyContent);
}

// ---- transfer permissions ----

void FVornicRestManager::CanDownloadModel(TSharedPtr<FCanProcessModelCommand> Command)
{
	if (!Command.IsValid() || !Command->MetaData.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetBoolField(TEXT("upload"), false);
	// A version is asked for by its own identifier alone; the item's identifier goes out just for
	// a normal download.
	if (Command->bVersion)
	{
		Body->SetStringField(TEXT("version_guid"), Command->VersionGuid);
		Body->SetBoolField(TEXT("version"), true);
	}
	else
	{
		Body->SetStringField(TEXT("content_guid"), Command->MetaData->Guid);
	}
	// Must stay the same test as in OnCanDownloadGetResponse, which reads the shared path from the
	// answer for exactly these items.
	if (IsSharedItem(*Command->MetaData))
	{
		Body->SetNumberField(TEXT("shared"), 1);
	}
	Send(ERestCommand::CanDownloadModel, Command, FString(), Body, &OnCanDownloadGetResponse);
}

void FVornicRestManager::CanUploadModel(TSharedPtr<FCanProcessModelCommand> Command)
{
	if (!Command.IsValid() || !Command->MetaData.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	// JSON numbers are doubles here, which hold whole byte counts exactly up to 2^53.
	Body->SetNumberField(TEXT("file_size"), double(Command->FileSize));
	Body->SetStringField(TEXT("filename"), (Command->bVersion ? Command->VersionGuid : Command->MetaData->Guid) + TEXT(".vrpackage"));
	Body->SetStringField(TEXT("file_type"), Command->bAvatar ? TEXT("avatar") : TEXT("vrpackage"));
	Body->SetBoolField(TEXT("upload"), true);
	// Sent for versions too, unlike in the download request, so the server gets both the item and,
	// through the file name, the version.
	Body->SetStringField(TEXT("content_guid"), Command->MetaData->Guid);
	if (Command->bAvatar)
	{
		Body->SetStringField(TEXT("avatar_type"), Command->AvatarType);
	}
	if (Command->bVersion)
	{
		Body->SetBoolField(TEXT("version"), true);
	}
	Send(ERestCommand::CanUploadModel, Command, FString(), Body, &OnCanUploadGetResponse);
}

void FVornicRestManager::CanUploadThumbnail(TSharedPtr<FCanUploadThumbnailCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetNumberField(TEXT("file_size"), double(Command->FileSize));
	Body->SetStringField(TEXT("file_type"), TEXT("thumbnail"));
	Body->SetBoolField(TEXT("upload"), true);
	Send(ERestCommand::CanUploadThumbnail, Command, FString(), Body, &OnCanUploadThumbnailGetResponse);
}

void FVornicRestManager::CanDownloadUrlModel(TSharedPtr<FCanProcessUrlModelCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("url"), Command->Url);
	Body->SetStringField(TEXT("secret_key"), GetCanDownloadSecretKey());
	Send(ERestCommand::CanDownloadUrlModel, Command, FString(), Body, &OnVoid<FCanProcessUrlModelCommand>);
}

// ---- sharing ----

void FVornicRestManager::ShareContent(TSharedPtr<FShareContentCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("content_guid"), Command->ContentGuid);
	Body->SetStringField(TEXT("lesson_guid"), Command->LessonGuid);
	Body->SetBoolField(TEXT("is_offline"), Command->bIsOffline);
	TArray<TSharedPtr<FJsonValue>> Contacts;
	// The permission is a property of the command, so each contact in the request gets the same
	// value.
	for (const auto& Pair : Command->Contacts)
	{
		TSharedPtr<FJsonObject> Contact = NewBody();
		Contact->SetStringField(TEXT("contact_guid"), Pair.Key);
		Contact->SetStringField(TEXT("contact_type"), Pair.Value == EContactType::Group ? TEXT("group") : TEXT("contact"));
		Contact->SetBoolField(TEXT("has_permission"), Command->bHasPermission);
		Contacts.Add(MakeShared<FJsonValueObject>(Contact));
	}
	Body->SetArrayField(TEXT("contacts"), Contacts);
	Send(ERestCommand::ShareContent, Command, FString(), Body, &OnStatusCode<FShareContentCommand>);
}

void FVornicRestManager::DeleteContent(TSharedPtr<FDeleteContentCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("content_guid"), Command->ContentGuid);
	// A shared item is removed through its own command and needs the contact's identifier along
	// with the content's. The return below keeps the request for deleting an own item from being
	// sent as well.
	if (Command->Category == EModelCategory::eSHARED)
	{
		Body->SetStringField(TEXT("contact_guid"), Command->ContactGuid);
		Send(ERestCommand::DeleteSharedContent, Command, FString(), Body, &OnStatusCode<FDeleteContentCommand>);
		return;
	}
	Send(ERestCommand::DeleteOwnContent, Command, FString(), Body, &OnStatusCode<FDeleteContentCommand>);
}

void FVornicRestManager::GetSharedWith(TSharedPtr<FGetSharedWithCommand> Command)
{
	Send(ERestCommand::GetSharedWith, Command, Enc(Command->ContentGuid), nullptr, &OnGetSharedWith);
}

// ---- versions ----

void FVornicRestManager::AddModelVersion(TSharedPtr<FAddModelVersionCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("name"), Command->Name);
	Body->SetStringField(TEXT("content_guid"), Command->ContentGuid);
	Body->SetStringField(TEXT("version_guid"), Command->VersionGuid);
	Body->SetStringField(TEXT("resource_file"), Command->ResourceFile);
	Body->SetStringField(TEXT("resource_type"), TEXT("vrpackage"));
	Send(ERestCommand::AddModelVersion, Command, FString(), Body, &OnVoid<FAddModelVersionCommand>);
}

void FVornicRestManager::GetItemVersions(TSharedPtr<FGetItemVersionsCommand> Command)
{
	Send(ERestCommand::GetItemVersions, Command, Enc(Command->ContentGuid), nullptr, &OnGetItemVersions);
}

void FVornicRestManager::DeleteVersion(TSharedPtr<FDeleteVersionCommand> Command)
{
	Send(ERestCommand::DeleteVersion, Command, Enc(Command->VersionGuid), nullptr, &OnStatusCode<FDeleteVersionCommand>);
}

// ---- catalog data ----

void FVornicRestManager::GetCatalogData(TSharedPtr<FGetCatalogDataCommand> Command)
{
	// The category picks the request here, and the handler reads it again to filter public entries
	// and to label the items. Categories not named fall back to the general catalog request.
	const ERestCommand Id = Command->Category == EModelCategory::eVORNIC_MODELS ? ERestCommand::GetPublicCatalogData
		: Command->Category == EModelCategory::eSTORE ? ERestCommand::GetStoreCatalogData
		: Command->Category == EModelCategory::ePURCHASED ? ERestCommand::GetPurchasedCatalogData : ERestCommand::GetCatalogData;
	Send(Id, Command, Enc(Command->CatalogGuid), nullptr, &OnGetCatalogData);
}
