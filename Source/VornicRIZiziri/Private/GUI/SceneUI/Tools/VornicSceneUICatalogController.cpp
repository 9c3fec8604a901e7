/*
 * Feeds the catalog panel of the scene UI from a tree of catalog nodes and acts on its clicks,
 * Back button and search. RefreshCatalog picks the nodes to show, PushCatalogItems turns them into
 * cards, and a click on a card opens a folder, loads an unloaded catalog or places an item in the
 * scene. Clicks and thumbnails refer to nodes by their index in CatalogChildren, so that list and
 * the panel's items must stay in the same order. Catalogs and images may arrive later through
 * callbacks, which check that this controller still exists before they touch it.
 */
#include "GUI/SceneUI/Tools/VornicSceneUICatalogController.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Misc/LimitSetting.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VornicCatalogItem.h"

namespace VornicSceneUICatalogParts
{
	bool IsHttp(const FString& Location)
	{
		return Location.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Location.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	}

	bool HasScheme(const FString& Location)
	{
		int32 Colon = INDEX_NONE;
		return Location.FindChar(TEXT(':'), Colon) && Colon > 1 && Location.Find(TEXT("://")) == Colon;
	}

	// Depth first, parent before children, with a bound against loops and huge trees.
	template <typename FVisit>
	void WalkCatalog(UVornicCatalogItem* Root, FVisit&& Visit)
	{
		// Children go on the stack in reverse so that they come off in list order: for A and B, B
		// is pushed first and A is visited first, followed by A's own subtree.
		TArray<UVornicCatalogItem*> Stack;
		if (Root)
		{
			for (int32 Index = Root->Children.Num() - 1; Index >= 0; --Index)
			{
				Stack.Push(Root->Children[Index]);
			}
		}
		// The root is entered as seen but not visited, so a node that links back to it is skipped.
		// It also counts towards the bound, which leaves at most 199,999 visits.
		TSet<const UVornicCatalogItem*> Seen;
		Seen.Add(Root);
		while (!Stack.IsEmpty() && Seen.Num() < 200000)
		{
			UVornicCatalogItem* Node = Stack.Pop();
			if (!Node || Seen.Contains(Node))
			{
				continue;
			}
			Seen.Add(Node);
			Visit(Node);
			for (int32 Index = Node->Children.Num() - 1; Index >= 0; --Index)
			{
				Stack.Push(Node->Children[Index]);
			}
		}
	}
}

UVornicSceneUICatalogPanel* UVornicSceneUICatalogController::GetPanel() const
{
	return Owner && Owner->Root ? Cast<UVornicSceneUICatalogPanel>(Owner->Root->CatalogPanel) : nullptr;
}

// Adds this object's handlers to the panel's three delegates. Each call adds them again, so a root
// needs UnbindRoot before it is bound a second time, or one click would be handled twice.
void UVornicSceneUICatalogController::BindRoot(UVornicSceneUIRootBase* Root)
{
	UVornicSceneUICatalogPanel* Panel = Root ? Cast<UVornicSceneUICatalogPanel>(Root->CatalogPanel) : nullptr;
	if (!Panel)
	{
		return;
	}
	Panel->OnCatalogItemClicked.AddUObject(this, &UVornicSceneUICatalogController::HandleCatalogItemClicked);
	TWeakObjectPtr<UVornicSceneUICatalogController> WeakThis(this);
	// A weak lambda is tied to this object, so RemoveAll(this) in UnbindRoot finds it just like
	// the two member bindings.
	Panel->OnCatalogBack.AddWeakLambda(this, [WeakThis]() {
		if (UVornicSceneUICatalogController* Self = WeakThis.Get())
		{
			Self->HandleCatalogBack();
		}
	});
	Panel->OnCatalogSearch.AddUObject(this, &UVornicSceneUICatalogController::HandleCatalogSearch);
}

void UVornicSceneUICatalogController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUICatalogPanel* Panel = Root ? Cast<UVornicSceneUICatalogPanel>(Root->CatalogPanel) : nullptr)
	{
		Panel->OnCatalogItemClicked.RemoveAll(this);
		Panel->OnCatalogBack.RemoveAll(this);
		Panel->OnCatalogSearch.RemoveAll(this);
	}
}

// Climbs from the node to the first ancestor with a BaseUrl or ListUrl and returns its http
// address, BaseUrl before ListUrl. If that ancestor names no http address, the result is empty and
// the climb stops, so a local catalog inside a network one counts as local. A node without a
// parent may also supply its own Url. The 256 steps bound a loop in the parent links.
FString UVornicSceneUICatalogController::NetworkOriginOf(const UVornicCatalogItem* Node)
{
	using VornicSceneUICatalogParts::IsHttp;
	for (int32 Steps = 0; Node && Steps < 256; ++Steps, Node = Node->Parent.Get())
	{
		// The nearest catalog document or list decides.
		if (!Node->BaseUrl.IsEmpty() || !Node->ListUrl.IsEmpty())
		{
			if (IsHttp(Node->BaseUrl))
			{
				return Node->BaseUrl;
			}
			if (IsHttp(Node->ListUrl))
			{
				return Node->ListUrl;
			}
			if (!Node->Parent.IsValid() && IsHttp(Node->Url))
			{
				return Node->Url;
			}
			return FString();
		}
		if (!Node->Parent.IsValid() && IsHttp(Node->Url))
		{
			return Node->Url;
		}
	}
	return FString();
}

// Turns an address written in a catalog into one that can be loaded. Nodes of a local catalog, and
// full http addresses, keep the location as written. Within a network catalog an empty location or
// one with another scheme gives an empty result, which callers treat as nothing to load; the rest
// is resolved against the origin.
FString UVornicSceneUICatalogController::ResolveCatalogLocation(const UVornicCatalogItem* Node, const FString& Location)
{
	using namespace VornicSceneUICatalogParts;
	const FString Origin = NetworkOriginOf(Node);
	if (Origin.IsEmpty() || IsHttp(Location))
	{
		return Location;
	}
	if (Location.IsEmpty() || HasScheme(Location))
	{
		return FString();
	}
	if (Location.StartsWith(TEXT("/")) || Location.StartsWith(TEXT("\\")))
	{
		// A path on the catalog's own host.
		const int32 HostStart = Origin.Find(TEXT("://")) + 3;
		// For an https origin "://" is at index 5, so the host starts at 8 and the next slash ends
		// it. Without such a slash the whole origin is the host.
		int32 PathStart = Origin.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromStart, HostStart);
		const FString Host = PathStart == INDEX_NONE ? Origin : Origin.Left(PathStart);
		return Host + Location.Replace(TEXT("\\"), TEXT("/"));
	}
	return UVornicCatalogItem::JoinLocation(Origin, Location);
}

void UVornicSceneUICatalogController::RefreshCurrent()
{
	RefreshCatalog(CurrentCatalogNode);
}

// Makes the node current and rebuilds the list, with null standing for the catalogs root. While a
// search is active the list holds matches from the whole tree instead, but the node is still
// remembered, so clearing the search returns to it.
void UVornicSceneUICatalogController::RefreshCatalog(UVornicCatalogItem* Node)
{
	UVornicData* Data = Owner ? Owner->GetSimData() : nullptr;
	UVornicSceneUICatalogPanel* Panel = GetPanel();
	if (!Data || !Panel)
	{
		return;
	}
	UVornicCatalogItem* CatalogsRoot = Data->GetCatalogsRootNode();
	if (!Node)
	{
		Node = CatalogsRoot;
	}
	CurrentCatalogNode = Node;
	CatalogChildren.Reset();
	// Waiters are indexes into the old list, so they go with it. An image that arrives later finds
	// no entry under its address and is dropped, unless the new list has asked for it again.
	ThumbnailWaiters.Reset();
	if (!SearchText.IsEmpty())
	{
		VornicSceneUICatalogParts::WalkCatalog(CatalogsRoot, [this](UVornicCatalogItem* Found) {
			if (Found->Name.Contains(SearchText, ESearchCase::IgnoreCase))
			{
				CatalogChildren.Add(Found);
			}
		});
	}
	else if (Node)
	{
		// This is a copy, so the sort below leaves the order of the node's own children alone.
		CatalogChildren = Node->Children;
	}
	if (CatalogChildren.Num() >= 2)
	{
		CatalogChildren.StableSort([](const UVornicCatalogItem& A, const UVornicCatalogItem& B) { return A.Name.Compare(B.Name, ESearchCase::IgnoreCase) < 0; });
	}
	Panel->SetBackLabel(Node && Node != CatalogsRoot && SearchText.IsEmpty() ? Node->Name : FString());
	PushCatalogItems();
}

// Builds one panel item per entry of CatalogChildren and starts the image downloads still needed.
// It runs again after each arriving thumbnail, when nodes with a texture take the short way out
// and pending downloads are not repeated.
void UVornicSceneUICatalogController::PushCatalogItems()
{
	UVornicData* Data = Owner ? Owner->GetSimData() : nullptr;
	UVornicSceneUICatalogPanel* Panel = GetPanel();
	if (!Data || !Panel)
	{
		return;
	}
	TArray<FVornicSceneUICatalogItem> Items;
	for (int32 Index = 0; Index < CatalogChildren.Num(); ++Index)
	{
		FVornicSceneUICatalogItem& Item = Items.AddDefaulted_GetRef();
		UVornicCatalogItem* Node = CatalogChildren[Index];
		if (!Node)
		{
			// The default item stays in the array, so the indexes after it still match
			// CatalogChildren.
			continue;
		}
		Item.Name = Node->Name;
		Item.bInFolder = !Node->bIsItem;
		if (Node->Texture2D)
		{
			Item.Thumbnail = Node->Texture2D;
			continue;
		}
		const FString Image = ResolveCatalogLocation(Node, Node->ImageUrl);
		if (Image.IsEmpty())
		{
			continue;
		}
		if (FOnlineSubsystemVornicUtils::IsNetUrl(Image))
		{
			// Nodes that share an image share one download, keyed without regard to case. The
			// entry stays after a failed download, so that image is not requested again until
			// RefreshCatalog clears the waiters.
			const FString Key = Image.ToLower();
			TArray<int32>* Waiters = ThumbnailWaiters.Find(Key);
			if (!Waiters)
			{
				Waiters = &ThumbnailWaiters.Add(Key);
				TWeakObjectPtr<UVornicSceneUICatalogController> WeakThis(this);
				FVornicImageTransfareManager::Get()->RequestImageFromUrl(Image, FOnImageTransferComplete::CreateLambda([WeakThis, Image](int32 Code, FString Local) {
					if (UVornicSceneUICatalogController* Self = WeakThis.Get())
					{
						Self->HandleCatalogImageReady(Code, Local, Image);
					}
				}),
					// The scene's catalog named it.
					EHttpConnectionPool::Composed);
			}
			Waiters->AddUnique(Index);
		}
		else
		{
			UTexture2D* Loaded = Data->LoadTextureFromFile(Image, false, true, false);
			Node->Texture2D = Loaded;
			Item.Thumbnail = Loaded;
		}
	}
	Panel->SetItems(Items);
}

// Judges success by a local path that loads as a texture and ignores the code. The texture goes to
// every node waiting for this address, and the next push finds it there.
void UVornicSceneUICatalogController::HandleCatalogImageReady(int32 Code, FString LocalPath, FString Url)
{
	(void)Code;
	UVornicData* Data = Owner ? Owner->GetSimData() : nullptr;
	TArray<int32>* Waiters = ThumbnailWaiters.Find(Url.ToLower());
	if (!Data || !Waiters || LocalPath.IsEmpty())
	{
		return;
	}
	UTexture2D* Texture = Data->LoadTextureFromFile(LocalPath, false, true, false);
	if (!Texture)
	{
		return;
	}
	for (const int32 Index : *Waiters)
	{
		if (UVornicCatalogItem* Node = CatalogChildren.IsValidIndex(Index) ? CatalogChildren[Index] : nullptr)
		{
			Node->Texture2D = Texture;
			Node->ImageUrl = LocalPath;
		}
	}
	ThumbnailWaiters.Remove(Url.ToLower());
	PushCatalogItems();
}

// Resolves the node's address and loads it from the network or a file, as ResolveUrl decides. The
// node must not be null. Done receives the loaded node, or null on failure, and the requested
// node, which is null if it was destroyed meanwhile. Done is skipped when this controller is gone,
// which is why callers can capture a plain this.
void UVornicSceneUICatalogController::RequestCatalog(UVornicCatalogItem* Node, TFunction<void(UVornicCatalogItem*, UVornicCatalogItem*)> Done)
{
	bool bNet = false;
	const FString Location = ResolveCatalogLocation(Node, Node->Url);
	const FString Url = Location.IsEmpty() ? FString() : FOnlineSubsystemVornicUtils::ResolveUrl(Location, bNet);
	TWeakObjectPtr<UVornicSceneUICatalogController> WeakThis(this);
	TWeakObjectPtr<UVornicCatalogItem> WeakNode(Node);
	const FOnVornicCatalogLoaded Completion = FOnVornicCatalogLoaded::CreateLambda(
		[WeakThis, WeakNode, Done = MoveTemp(Done)](int32, UVornicCatalogItem* Loaded, UVornicCatalogItem*) {
			if (WeakThis.IsValid())
			{
				Done(Loaded, WeakNode.Get());
			}
		});
	if (Url.IsEmpty())
	{
		// Nothing to load: the request ends at once, as a failed one.
		Completion.ExecuteIfBound(-1, nullptr, Node);
	}
	else if (bNet)
	{
		FVornicVRCatalogManager::Get().RequestCatalogFromUrl(Url, Node, Completion);
	}
	else
	{
		FVornicVRCatalogManager::Get().RequestCatalogFromFile(Url, Node, Completion);
	}
}

void UVornicSceneUICatalogController::HandleCatalogItemClicked(int32 Index)
{
	UVornicCatalogItem* Node = CatalogChildren.IsValidIndex(Index) ? CatalogChildren[Index] : nullptr;
	if (!Node)
	{
		return;
	}
	if (Node->bIsItem)
	{
		SpawnCatalogItem(Node);
		return;
	}
	if (Node->bLoaded)
	{
		RefreshCatalog(Node);
		return;
	}
	if (UVornicSceneUICatalogPanel* Panel = GetPanel())
	{
		Panel->SetBackLabel(Node->Name);
		Panel->SetItems(TArray<FVornicSceneUICatalogItem>());
		if (!Panel->bLoading)
		{
			Panel->bLoading = true;
			Panel->RebuildGrid();
		}
	}
	// Set before the request, because one without a usable address completes inside RequestCatalog
	// and clears the flag there.
	bLoadingCatalog = true;
	RequestCatalog(Node, [this](UVornicCatalogItem* Loaded, UVornicCatalogItem* Requested) {
		// Success or not, the wait is over.
		bLoadingCatalog = false;
		// The loading state is ended here for every outcome, since no refresh follows when a
		// catalog was loaded but the requested node is gone.
		if (UVornicSceneUICatalogPanel* Panel = GetPanel(); Panel && Panel->bLoading)
		{
			Panel->bLoading = false;
			Panel->RebuildGrid();
		}
		if (Loaded && Requested)
		{
			SwapLoadedCatalogNode(Loaded, Requested);
			RefreshCatalog(Loaded);
		}
		else if (!Loaded)
		{
			UE_LOG(LogTemp, Warning, TEXT("Catalog %s could not be loaded"), Requested ? *Requested->Name : TEXT("(gone)"));
			// CurrentCatalogNode changes only in RefreshCatalog, so it still names the list open
			// before the click, and this brings that list and its back label back.
			RefreshCatalog(CurrentCatalogNode);
		}
	});
}

void UVornicSceneUICatalogController::HandleCatalogBack()
{
	// During a load the current node is still the list the user came from, so Back redraws it
	// instead of going up to its parent.
	if (bLoadingCatalog)
	{
		bLoadingCatalog = false;
		RefreshCatalog(CurrentCatalogNode);
		return;
	}
	if (UVornicCatalogItem* Parent = CurrentCatalogNode ? CurrentCatalogNode->Parent.Get() : nullptr)
	{
		RefreshCatalog(Parent);
	}
}

// Puts the loaded catalog into its placeholder's slot in the parent, which keeps the order of the
// siblings. The placeholder's name always wins, while its image and texture only fill gaps in the
// loaded node.
void UVornicSceneUICatalogController::SwapLoadedCatalogNode(UVornicCatalogItem* Loaded, UVornicCatalogItem* Placeholder)
{
	if (!Loaded || !Placeholder || Loaded == Placeholder)
	{
		return;
	}
	if (UVornicCatalogItem* Parent = Placeholder->Parent.Get())
	{
		const int32 Slot = Parent->Children.Find(Placeholder);
		if (Slot != INDEX_NONE)
		{
			Parent->Children[Slot] = Loaded;
			Loaded->Parent = Parent;
		}
	}
	Loaded->Name = Placeholder->Name;
	if (Loaded->ImageUrl.IsEmpty())
	{
		Loaded->ImageUrl = Placeholder->ImageUrl;
	}
	if (!Loaded->Texture2D)
	{
		Loaded->Texture2D = Placeholder->Texture2D;
	}
}

// Text of spaces only counts as no search. Matches from the catalogs already loaded appear at
// once, and more are added as the requested ones arrive.
void UVornicSceneUICatalogController::HandleCatalogSearch(const FString& Text)
{
	SearchText = Text.TrimStartAndEnd();
	if (!SearchText.IsEmpty())
	{
		LoadAllCatalogsForSearch();
	}
	RefreshCatalog(CurrentCatalogNode);
}

// Requests the catalogs not yet loaded, then calls itself after each success because the new
// catalog may hold further ones. RequestedSearchUrls ends this: an address is requested once, and
// the size of the set is checked against the limit. With a limit of 3 and two addresses noted, one
// more request goes out.
void UVornicSceneUICatalogController::LoadAllCatalogsForSearch()
{
	UVornicData* Data = Owner ? Owner->GetSimData() : nullptr;
	if (!Data)
	{
		return;
	}
	// Nodes are gathered before the first request, so a completion that swaps nodes cannot change
	// the child lists during the walk.
	TArray<UVornicCatalogItem*> Unloaded;
	VornicSceneUICatalogParts::WalkCatalog(Data->GetCatalogsRootNode(), [&Unloaded](UVornicCatalogItem* Node) {
		if (!Node->bIsItem && !Node->bLoaded)
		{
			Unloaded.Add(Node);
		}
	});
	static const TLimitSetting<int32> SearchCatalogsLimit(TEXT("VornicPortal"), TEXT("MaxSearchCatalogs"), MaxSearchCatalogs, 0);
	const int32 SearchCatalogs = SearchCatalogsLimit.Get();
	for (UVornicCatalogItem* Node : Unloaded)
	{
		if (RequestedSearchUrls.Num() >= SearchCatalogs)
		{
			break;
		}
		bool bNet = false;
		const FString Location = ResolveCatalogLocation(Node, Node->Url);
		const FString Url = Location.IsEmpty() ? FString() : FOnlineSubsystemVornicUtils::ResolveUrl(Location, bNet);
		if (Url.IsEmpty() || RequestedSearchUrls.Contains(Url.ToLower()))
		{
			continue;
		}
		// Noted before the request, so a completion that runs at once and enters this method again
		// does not ask for the same address.
		RequestedSearchUrls.Add(Url.ToLower());
		RequestCatalog(Node, [this](UVornicCatalogItem* Loaded, UVornicCatalogItem* Requested) {
			if (!Loaded || !Requested)
			{
				return;
			}
			SwapLoadedCatalogNode(Loaded, Requested);
			LoadAllCatalogsForSearch();
			if (!SearchText.IsEmpty())
			{
				RefreshCatalog(CurrentCatalogNode);
			}
		});
	}
}

// Asks the server to place the item and then hides the scene UI. The early returns leave the UI
// open and send nothing.
void UVornicSceneUICatalogController::SpawnCatalogItem(UVornicCatalogItem* Item)
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	UVornicGlobalRpcCaller* Rpc = Owner ? Owner->GetRpcCaller() : nullptr;
	if (!Item || !Player || !Character || !Rpc)
	{
		return;
	}
	// The address is resolved from the parent, whose catalog lists the item; an item without a
	// parent serves as its own starting point.
	const FString Url = ResolveCatalogLocation(Item->Parent.Get() ? Item->Parent.Get() : Item, Item->GetUrl());
	if (Url.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("Catalog item %s names no address of its catalog; not placed"), *Item->Name);
		return;
	}
	FVornicSetTargetInfo Target;
	FVector Location;
	FRotator Rotation;
	Character->GetView(Location, Rotation);
	FVector SpawnPoint;
	FCharacterMoveTransformInfo Info;
	if (Character->GetMoveTransformInfo(Info, -1))
	{
		Target.bEnableSceneBuild = true;
		Target.bHasTargetDistance = true;
		if (const AVornicHubMenuGUIActor* Menu = Owner->VRMenuActor.Get())
		{
			// In the headset the item appears where the clicking beam meets the menu, at the beam's length.
			Target.InteractionID = Menu->GetReleasingInteractor();
			const FHitResult* Hit = Menu->FindInteractorHit(Target.InteractionID);
			SpawnPoint = Hit ? Hit->Location : FVector::ZeroVector;
			Target.TargetDistance = float(FVector::Dist(Info.MovePosition, SpawnPoint));
		}
		else
		{
			// The distance matches the spawn point: a view at the origin looking along X gives
			// (250, 0, 0) and a target distance of 250.
			Target.InteractionID = 0;
			Target.TargetDistance = 250.f;
			SpawnPoint = Location + Rotation.Vector() * 250.0;
		}
	}
	else
	{
		// Without move information the target keeps its defaults and the item appears 400 units
		// along the view.
		SpawnPoint = Location + Rotation.Vector() * 400.0;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Player))
	{
		Session->NotifyCatalogPicked(Url, Item->Name);
	}
	Rpc->Server_SpawnCatalogItem(Player, Url, FTransform(FQuat::Identity, SpawnPoint, FVector::OneVector), Target);
	if (Owner->Root)
	{
		Owner->Root->SetUIVisible(false, true);
	}
}
