/*
 * Loads catalogs and lists of catalogs from files or the network and turns them into trees of
 * UVornicCatalogItem. Text is parsed on pool threads into plain nodes, and a queued step on the
 * game thread then makes the engine objects and runs the callback. Lists take a simpler path: each
 * entry becomes an unloaded category under the given root, and lists inside lists are followed to
 * a limited depth. Requesters and roots are held weakly, so a request does not keep them alive.
 */
#include "Managers/VornicVRCatalogManager.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Package/VornicCatalogItem.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicCatalogs, Log, All);

FVornicVRCatalogManager& FVornicVRCatalogManager::Get()
{
	static TUniquePtr<FVornicVRCatalogManager> Instance(new FVornicVRCatalogManager());
	return *Instance;
}

void FVornicVRCatalogManager::Init()
{
	if (bInitialized)
	{
		return;
	}
	// Kept under the user's temporary folder, as Shutdown deletes the whole directory.
	CacheDir = FPaths::Combine(FPlatformProcess::UserTempDir(), TEXT("VornicRIZiziri"), TEXT("Catalogs"));
	bInitialized = true;
	UE_LOG(LogVornicCatalogs, Log, TEXT("Catalog cache: %s"), *CacheDir);
}

// Clears bInitialized at the end, so Init can set the manager up again afterwards. Without a prior
// Init it does nothing.
void FVornicVRCatalogManager::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	// The folder is this manager's own cache; nothing else is stored in it.
	if (!CacheDir.IsEmpty() && IFileManager::Get().DirectoryExists(*CacheDir))
	{
		// The false lets a folder that has vanished in the meantime pass without an error, and the
		// true removes its contents with it.
		IFileManager::Get().DeleteDirectory(*CacheDir, false, true);
	}
	bInitialized = false;
}

// ---- catalog requests ----

namespace VornicCatalogLimits
{
// Catalog trees are small; bounds against hostile or looping files (Engine.ini [VornicPackages]). A
// catalog file, read or fetched, is a listing: FCappedResponseBody::ListBytes bounds it.
const TLimitSetting<int32> MaxCatalogDepth(TEXT("VornicPackages"), TEXT("MaxCatalogDepth"), 32, 1, 1024);
// Counts nodes over a whole tree, not for each level.
const TLimitSetting<int32> MaxCatalogNodes(TEXT("VornicPackages"), TEXT("MaxCatalogNodes"), 100000, 1);
// The list first asked for has depth 0, so the default of 8 allows eight levels of nested lists
// below it; 0 allows none.
const TLimitSetting<int32> MaxCatalogListDepth(TEXT("VornicPackages"), TEXT("MaxCatalogListDepth"), 8, 0, 1024);
}

namespace
{

// A missing object, a missing key or a value that does not read as text gives an empty string, so
// callers need no checks of their own.
FString JsonString(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
{
	FString Value;
	if (Object.IsValid())
	{
		Object->TryGetStringField(Key, Value);
	}
	return Value;
}

// The parsed form of a catalog node, built off the game thread; engine objects are made from it on
// the game thread.
struct FCatalogNode
{
	FString Name;
	FString Image;
	FString Url;
	bool bIsItem = false;
	TArray<TSharedPtr<FCatalogNode>> Children;
};

// Budget is shared by reference through the whole recursion, so wide trees are bounded as well as
// deep ones. A refused node returns null and is left out by its parent, while the nodes already
// read are kept.
TSharedPtr<FCatalogNode> ReadNode(const TSharedPtr<FJsonObject>& Object, int32 Depth, int32 MaxDepth, int32& Budget)
{
	// The root is depth 0, so a MaxDepth of 32 admits 33 levels. With a Budget of 2 the first two
	// nodes bring it to 1 and 0 and pass; the third brings it to -1 and is dropped.
	if (!Object.IsValid() || Depth > MaxDepth || --Budget < 0)
	{
		return nullptr;
	}
	TSharedPtr<FCatalogNode> Node = MakeShared<FCatalogNode>();
	Node->Name = JsonString(Object, TEXT("name"));
	Node->Image = JsonString(Object, TEXT("image"));
	Node->Url = JsonString(Object, TEXT("URL"));
	// Anything not marked "category" is an item, including a node without a type. Items are
	// leaves: their "nodes" are not read.
	Node->bIsItem = !JsonString(Object, TEXT("type")).Equals(TEXT("category"), ESearchCase::IgnoreCase);
	const TArray<TSharedPtr<FJsonValue>>* Nodes = nullptr;
	if (!Node->bIsItem && Object->TryGetArrayField(TEXT("nodes"), Nodes))
	{
		for (const TSharedPtr<FJsonValue>& Value : *Nodes)
		{
			const TSharedPtr<FJsonObject>* Child = nullptr;
			if (Value.IsValid() && Value->TryGetObject(Child))
			{
				if (TSharedPtr<FCatalogNode> Read = ReadNode(*Child, Depth + 1, MaxDepth, Budget))
				{
					Node->Children.Add(Read);
				}
			}
		}
	}
	return Node;
}

// Makes no engine objects, so it may run on a pool thread. Returns null when the text is not a
// JSON object.
TSharedPtr<FCatalogNode> ReadCatalog(const FString& JsonText)
{
	TSharedPtr<FJsonObject> Root;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(JsonText);
	if (!FJsonSerializer::Deserialize(Reader, Root) || !Root.IsValid())
	{
		return nullptr;
	}
	int32 Budget = VornicCatalogLimits::MaxCatalogNodes.Get();
	return ReadNode(Root, 0, VornicCatalogLimits::MaxCatalogDepth.Get(), Budget);
}

// Items of a tree are their parent's (the root Outer's), so that a tree goes with what holds it.
UVornicCatalogItem* MakeItems(const FCatalogNode& Node, UVornicCatalogItem* Parent, UObject* Outer)
{
	// Every item below the root has its parent as outer; Outer itself is used for the root only.
	UVornicCatalogItem* Item = NewObject<UVornicCatalogItem>(Parent ? static_cast<UObject*>(Parent) : Outer);
	Item->Name = Node.Name;
	Item->ImageUrl = Node.Image;
	Item->Url = Node.Url;
	Item->bIsItem = Node.bIsItem;
	Item->bLoaded = true;
	Item->Parent = Parent;
	for (const TSharedPtr<FCatalogNode>& Child : Node.Children)
	{
		Item->Children.Add(MakeItems(*Child, Item, Outer));
	}
	return Item;
}

// A catalog's tree under what asked for it (an item of the scene's catalogs), else unowned.
UVornicCatalogItem* MakeTree(const FCatalogNode& Node, const FString& Location, UObject* Requester = nullptr)
{
	// Without a live requester the transient package is the outer, which does not keep the tree
	// alive: whoever receives it must hold a reference or garbage collection takes it.
	UVornicCatalogItem* Root = MakeItems(Node, nullptr, Requester ? Requester : static_cast<UObject*>(GetTransientPackage()));
	// The root's own location is where it was opened from when the catalog names none; its base is
	// that location's folder.
	if (Root->Url.IsEmpty())
	{
		Root->Url = FPaths::GetCleanFilename(Location);
	}
	// For a location ending in "/a/catalog.json" the base ends in "/a", and an empty root URL
	// becomes "catalog.json".
	Root->BaseUrl = FPaths::GetPath(Location);
	return Root;
}

// A catalog folder means its "catalog.json".
FString CatalogFileOf(const FString& Path)
{
	// Asks the disk, so the caller runs it on a pool thread.
	return IFileManager::Get().DirectoryExists(*Path) ? FPaths::Combine(Path, TEXT("catalog.json")) : Path;
}

// A file over the listing limit counts as unreadable, the same as a missing one.
bool LoadCapped(const FString& Path, FString& OutText)
{
	return FCappedFile::LoadText(Path, FCappedResponseBody::ListBytes.Get(), OutText) == ECappedFileRead::Read;
}

bool IsListLocation(const FString& Location)
{
	return FPaths::GetExtension(Location).Equals(TEXT("vrcataloglist"), ESearchCase::IgnoreCase);
}

bool IsNetworkLocation(const FString& Location)
{
	return Location.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Location.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
}

// Downloads the address and hands the body text to OnText on the game thread; failures are dropped.
// OnFail (optional) runs on the game thread with the status (0 without an answer or for a refused
// address).
void Download(const FString& Url, TFunction<void(const FString&)> OnText, TFunction<void(int32)> OnFail = nullptr)
{
	if (!IsNetworkLocation(Url))
	{
		UE_LOG(LogVornicCatalogs, Warning, TEXT("Refused catalog address %s"), *FRedaction::Address(Url));
		if (OnFail)
		{
			// Queued rather than called directly, so the caller's failure handler does not run
			// before Download has returned.
			FGameThreadQueue::Enqueue([OnFail]() { OnFail(0); });
		}
		return;
	}
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// A catalog's address is its scene's: fetched on connections apart from the user's.
	Request->SetConnectionPool(EHttpConnectionPool::Composed);
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(Url);
	// A catalog longer than a listing stops arriving there and fails its request.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::ListBytes);
	// The lambda holds Received, which keeps the capped body alive until the request completes.
	Request->OnProcessRequestComplete().BindLambda([Url, OnText, OnFail, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		// Codes 200 to 206 count as success. A 404 reaches OnFail as 404, while no answer reaches
		// it as 0.
		if (!bConnected || !Response || Code < 200 || Code > 206)
		{
			UE_LOG(LogVornicCatalogs, Warning, TEXT("Catalog download failed (%d): %s"), Code, *FRedaction::Address(Url));
			if (OnFail)
			{
				OnFail(Code);
			}
			return;
		}
		// The text comes from the capped receiver attached above, not from the response object.
		OnText(Received->GetText());
	});
	Request->ProcessRequest();
}
} // namespace

// Parses and builds in one step, so it must be called on the game thread. Returns null when the
// text is not a catalog object.
UVornicCatalogItem* FVornicVRCatalogManager::ParseCatalog(const FString& JsonText, const FString& Location)
{
	const TSharedPtr<FCatalogNode> Node = ReadCatalog(JsonText);
	return Node.IsValid() ? MakeTree(*Node, Location) : nullptr;
}

// Accepts a JSON array of strings or plain text with one location on each line. Relative entries
// are joined to the folder of the list, so the result can be opened without knowing where the list
// came from.
TArray<FString> FVornicVRCatalogManager::ParseCatalogList(const FString& Text, const FString& ListLocation)
{
	TArray<FString> Entries;
	const FString Base = FPaths::GetPath(ListLocation);
	auto Add = [&](const FString& Entry) {
		const FString Trimmed = Entry.TrimStartAndEnd();
		// Blank entries and those starting with "#" are skipped in both formats. After 10000
		// entries the rest are dropped.
		if (!Trimmed.IsEmpty() && !Trimmed.StartsWith(TEXT("#")) && Entries.Num() < 10000)
		{
			Entries.Add(UVornicCatalogItem::JoinLocation(Base, Trimmed));
		}
	};
	TArray<TSharedPtr<FJsonValue>> Array;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Text);
	// Text that begins with "[" but is not valid JSON falls through and is read as lines.
	if (Text.TrimStart().StartsWith(TEXT("[")) && FJsonSerializer::Deserialize(Reader, Array))
	{
		for (const TSharedPtr<FJsonValue>& Value : Array)
		{
			// Only texts name locations (a number would read as its digits).
			FString Entry;
			if (Value.IsValid() && Value->Type == EJson::String && Value->TryGetString(Entry))
			{
				Add(Entry);
			}
		}
		return Entries;
	}
	TArray<FString> Lines;
	Text.ParseIntoArrayLines(Lines, true);
	for (const FString& Line : Lines)
	{
		Add(Line);
	}
	return Entries;
}

// The callback gets 200 with a tree, -1 when the body does not parse, or the failed request's
// status with a null tree. The requester may be null by then, if it was destroyed while the
// request ran.
void FVornicVRCatalogManager::RequestCatalogFromUrl(const FString& Url, UVornicCatalogItem* Requester, FOnVornicCatalogLoaded Callback)
{
	TWeakObjectPtr<UVornicCatalogItem> WeakRequester(Requester);
	Download(
		Url,
		[Url, WeakRequester, Callback](const FString& Text) {
			// Parsing a large catalog would stall the game thread, on which the download finishes,
			// so it moves to the pool and only the finished nodes come back.
			Async(EAsyncExecution::ThreadPool, [Url, WeakRequester, Callback, Text]() {
				const TSharedPtr<FCatalogNode> Node = ReadCatalog(Text);
				FGameThreadQueue::Enqueue([Url, WeakRequester, Callback, Node]() {
					Callback.ExecuteIfBound(Node.IsValid() ? 200 : -1, Node.IsValid() ? MakeTree(*Node, Url, WeakRequester.Get()) : nullptr, WeakRequester.Get());
				});
			});
		},
		[WeakRequester, Callback](int32 Code) { Callback.ExecuteIfBound(Code, nullptr, WeakRequester.Get()); });
}

// Status 0 means success here and -1 means failure, unlike the network request, where 0 reports a
// refused address or no answer. A folder is accepted in place of a file.
void FVornicVRCatalogManager::RequestCatalogFromFile(const FString& Path, UVornicCatalogItem* Requester, FOnVornicCatalogLoaded Callback)
{
	TWeakObjectPtr<UVornicCatalogItem> WeakRequester(Requester);
	Async(EAsyncExecution::ThreadPool, [Path, WeakRequester, Callback]() {
		const FString File = CatalogFileOf(Path);
		FString Text;
		const bool bRead = LoadCapped(File, Text);
		if (!bRead)
		{
			UE_LOG(LogVornicCatalogs, Warning, TEXT("Cannot read catalog %s"), *File);
		}
		const TSharedPtr<FCatalogNode> Node = bRead ? ReadCatalog(Text) : nullptr;
		FGameThreadQueue::Enqueue([File, WeakRequester, Callback, Node]() {
			// File is passed on instead of Path, so that a catalog opened by its folder still gets
			// that folder as its base: "/c/a" is read as "/c/a/catalog.json" and has the base
			// "/c/a".
			Callback.ExecuteIfBound(Node.IsValid() ? 0 : -1, Node.IsValid() ? MakeTree(*Node, File, WeakRequester.Get()) : nullptr, WeakRequester.Get());
		});
	});
}

// Must run on the game thread because it creates items. If the root has been destroyed since the
// request began, the entries are dropped.
void FVornicVRCatalogManager::AddListEntries(const TArray<FString>& Entries, const FString& ListLocation, TWeakObjectPtr<UVornicCatalogItem> Root,
	int32 Depth)
{
	UVornicCatalogItem* RootItem = Root.Get();
	if (RootItem == nullptr)
	{
		return;
	}
	for (const FString& Entry : Entries)
	{
		if (IsListLocation(Entry))
		{
			// A nested list arrives later and adds to the same root, so its catalogs follow this
			// list's own and the tree stays flat.
			RequestList(Entry, Root, Depth + 1);
			continue;
		}
		// A catalog of the list: an unloaded category whose own catalog is read when it is opened.
		UVornicCatalogItem* Item = NewObject<UVornicCatalogItem>(RootItem);
		// The entry "x/space.json" gives the name "space" and the image "x/space.png", without
		// reading the catalog.
		Item->Name = FPaths::GetBaseFilename(Entry);
		Item->ImageUrl = FPaths::ChangeExtension(Entry, TEXT("png"));
		Item->Url = Entry;
		Item->ListUrl = ListLocation;
		Item->bLoaded = false;
		Item->bIsItem = false;
		Item->Parent = RootItem;
		RootItem->Children.Add(Item);
	}
}

// Reports failures to the log only, and the root then keeps the children it has. The lambdas
// capture this, so the manager must outlive pending requests.
void FVornicVRCatalogManager::RequestList(const FString& Location, TWeakObjectPtr<UVornicCatalogItem> Root, int32 Depth)
{
	// Also ends lists that name each other, since each hop adds one to Depth.
	if (Depth > VornicCatalogLimits::MaxCatalogListDepth.Get())
	{
		UE_LOG(LogVornicCatalogs, Warning, TEXT("Catalog lists nested too deeply: %s"), *FRedaction::Address(Location));
		return;
	}
	if (IsNetworkLocation(Location))
	{
		Download(Location, [this, Location, Root, Depth](const FString& Text) { AddListEntries(ParseCatalogList(Text, Location), Location, Root, Depth); });
		return;
	}
	Async(EAsyncExecution::ThreadPool, [this, Location, Root, Depth]() {
		FString Text;
		if (!LoadCapped(Location, Text))
		{
			UE_LOG(LogVornicCatalogs, Warning, TEXT("Cannot read catalog list %s"), *Location);
			return;
		}
		// Splitting the text makes no engine objects, so it stays on the pool thread; only adding
		// the items needs the game thread.
		TArray<FString> Entries = ParseCatalogList(Text, Location);
		FGameThreadQueue::Enqueue([this, Entries, Location, Root, Depth]() { AddListEntries(Entries, Location, Root, Depth); });
	});
}

void FVornicVRCatalogManager::RequestCatalogListFromUrl(const FString& Url, TWeakObjectPtr<UVornicCatalogItem> Root)
{
	RequestList(Url, Root, 0);
}

void FVornicVRCatalogManager::RequestCatalogListFromFile(const FString& Path, TWeakObjectPtr<UVornicCatalogItem> Root)
{
	RequestList(Path, Root, 0);
}
