/*
 * Hangs a menu, described by JSON on a scene node, above that node as a world-space widget that
 * turns to the viewer. The owner may be set directly or arrive by replication; either way
 * SetDynamicMenuOwner places the menu and builds its rows once. A click on a client is only
 * relayed to the server, which runs the action, tells listeners and sends the item's ID back out
 * to open or close rows. For pointers, OnGUIHit records the hit per interaction ID, OnPress and
 * OnRelease act on that record, and EndGUIHit clears it.
 */
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "Misc/Paths.h"
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Widgets/SWidget.h"

namespace VornicDynamicMenuGUIActorLocal
{
	const TCHAR* const MenuWidgetClassReference = TEXT("'/Game/VornicGUI/DynamicMenu/WBP_VornicDynamicMenuUI'");
	const TCHAR* const RowClassPath = TEXT("/Game/VornicGUI/DynamicMenu/WBP_VornicDynamicMenuRow.WBP_VornicDynamicMenuRow_C");
	const TCHAR* const ItemClassPath = TEXT("/Game/VornicGUI/DynamicMenu/WBP_VornicDynamicMenuItem.WBP_VornicDynamicMenuItem_C");

	// A stored class reference ("'/Game/X/Y'") as a class path ("/Game/X/Y.Y_C").
	FString ClassPathOfReference(const FString& Reference)
	{
		FString Path = Reference;
		Path.TrimCharInline(TEXT('\''), nullptr);
		const FString Leaf = FPaths::GetBaseFilename(Path);
		// A path with a dot already names its object and is kept; a bare package path gets its
		// last part appended as the class name.
		return Path.Contains(TEXT(".")) ? Path : Path + TEXT(".") + Leaf + TEXT("_C");
	}

	// Looks the designer class up until it is found (the content may be read after the first menu
	// object is made), then keeps it for the process.
	template <typename ClassType>
	UClass* LoadOnce(UClass*& Cache, const TCHAR* Path)
	{
		if (Cache == nullptr)
		{
			Cache = LoadClass<ClassType>(nullptr, Path);
		}
		return Cache;
	}
	// Shared by all menu actors of the process; LoadOnce fills them through its reference
	// parameter.
	UClass* GRowClass = nullptr;
	UClass* GItemClass = nullptr;
	UClass* GMenuClass = nullptr;
}

AVornicDynamicMenuGUIActor::AVornicDynamicMenuGUIActor()
{
	using namespace VornicDynamicMenuGUIActorLocal;
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bOwnedByLocalPlayer = true;
	RowClass = LoadOnce<UVornicDynamicMenuRow>(GRowClass, RowClassPath);
	ItemClass = LoadOnce<UVornicDynamicMenuItem>(GItemClass, ItemClassPath);
	UClass* MenuClass = LoadOnce<UVornicDynamicMenuWidget>(GMenuClass, *ClassPathOfReference(MenuWidgetClassReference));

	DynamicMenuWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("DynamicMenuWidget"));
	SetRootComponent(DynamicMenuWidgetComponent);
	DynamicMenuWidgetComponent->SetWidgetClass(MenuClass);
	DynamicMenuWidgetComponent->SetRelativeLocation(FVector::ZeroVector);
	DynamicMenuWidgetComponent->SetRelativeScale3D(FVector(0.1, 0.1, 0.1));
	// With absolute location, rotation and scale, a parent this actor is attached to cannot move,
	// tilt or stretch the menu.
	DynamicMenuWidgetComponent->SetUsingAbsoluteLocation(true);
	DynamicMenuWidgetComponent->SetUsingAbsoluteRotation(true);
	DynamicMenuWidgetComponent->SetUsingAbsoluteScale(true);
	DynamicMenuWidgetComponent->SetTwoSided(true);
	DynamicMenuWidgetComponent->SetDrawSize(FVector2D(1920.0, 1080.0));
	DynamicMenuWidgetComponent->SetCastShadow(false);
	// Hidden until ShowDynamicMenu turns it on.
	DynamicMenuWidgetComponent->SetVisibility(false, true);
	// Traces have to hit the menu for OnGUIHit, but it must not push physical bodies.
	DynamicMenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	DynamicMenuWidgetComponent->SetIsReplicated(true);
}

void AVornicDynamicMenuGUIActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicDynamicMenuGUIActor, DynamicMenuOwner);
}

void AVornicDynamicMenuGUIActor::BeginPlay()
{
	Super::BeginPlay();
	// A known owner without usable menu data ends the setup here. With no owner yet the setup goes
	// on, since the node may still arrive by replication.
	if (DynamicMenuOwner != nullptr && !ParseDynamicMenuData())
	{
		return;
	}
	ActivateGUI();
	if (UVornicDynamicMenuWidget* Widget = GetDynamicMenuWidget())
	{
		Widget->SetDynamicMenuOwner(this);
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, DynamicMenuWidgetComponent);
}

void AVornicDynamicMenuGUIActor::PostNetInit()
{
	Super::PostNetInit();
	// Handles an owner that came with the actor's first replicated state; a later one is handled
	// by OnRep_DynamicMenuOwner.
	if (IsValid(DynamicMenuOwner))
	{
		SetDynamicMenuOwner(DynamicMenuOwner);
	}
}

// Before play has begun this does nothing, because PostNetInit picks up the owner then. The bBuilt
// test keeps a finished menu from being placed anew.
void AVornicDynamicMenuGUIActor::OnRep_DynamicMenuOwner()
{
	// A client that got the menu before its node builds it once the node resolves.
	if (IsValid(DynamicMenuOwner) && !bBuilt && HasActorBegunPlay())
	{
		SetDynamicMenuOwner(DynamicMenuOwner);
	}
}

void AVornicDynamicMenuGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateDynamicMenuWithView();
}

// May be called repeatedly: each call with a valid node places the menu again, but the rows are
// built only once.
void AVornicDynamicMenuGUIActor::SetDynamicMenuOwner(AVornicTransformNode* Node)
{
	DynamicMenuOwner = Node;
	if (!IsValid(Node))
	{
		return;
	}
	const FBox NodeBox = Node->GetOverallBoundingBox();
	// A node without a valid box is treated as a point at its actor location.
	const FVector Centre = NodeBox.IsValid ? NodeBox.GetCenter() : Node->GetActorLocation();
	const double HalfHeight = NodeBox.IsValid ? NodeBox.GetExtent().Z : 0.0;
	FVector Origin;
	FVector Extent;
	GetActorBounds(false, Origin, Extent, false);
	// Extents are half sizes. With the node's centre at height 100, a half height of 50 and a menu
	// extent of 40, the menu goes to 100 + 50 + 30 = 180.
	DynamicMenuWidgetComponent->SetWorldLocation(Centre + FVector::UpVector * (HalfHeight + 0.75 * Extent.Z));
	if (!bBuilt && ParseDynamicMenuData())
	{
		CreateInitialWidgetsFromData();
	}
}

// Succeeds only for JSON with a non-empty "children" array. MenuJson is assigned last, so a failed
// parse leaves its former value.
bool AVornicDynamicMenuGUIActor::ParseDynamicMenuData()
{
	if (!IsValid(DynamicMenuOwner))
	{
		return false;
	}
	const FString Text = DynamicMenuOwner->GetNodeAttributeFromCategory(TEXT("DynamicMenu"), TEXT("MenuData"));
	if (Text.IsEmpty())
	{
		return false;
	}
	TSharedPtr<FJsonObject> Root;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Text);
	if (!FJsonSerializer::Deserialize(Reader, Root) || !Root.IsValid())
	{
		return false;
	}
	const TArray<TSharedPtr<FJsonValue>>* Children = nullptr;
	if (!Root->TryGetArrayField(TEXT("children"), Children) || Children == nullptr || Children->Num() == 0)
	{
		return false;
	}
	MenuJson = Root;
	return true;
}

void AVornicDynamicMenuGUIActor::CreateInitialWidgetsFromData()
{
	// Set before the rows are made, so the build is tried once and later owner calls only move the
	// menu.
	bBuilt = true;
	RootRow = UVornicDynamicMenuRow::CreateDynamicMenuRow(this, nullptr, MenuJson);
	UVornicDynamicMenuWidget* Widget = GetDynamicMenuWidget();
	if (!RootRow || !Widget)
	{
		return;
	}
	Widget->AddRow(RootRow);
	// A root with a single entry offers no choice, so its child row is opened at once; with two or
	// more entries the user has to click first.
	if (RootRow->DynamicMenuItems.Num() == 1 && RootRow->DynamicMenuItems[0] && RootRow->DynamicMenuItems[0]->ChildRow)
	{
		Widget->AddRow(RootRow->DynamicMenuItems[0]->ChildRow);
	}
}

UVornicDynamicMenuWidget* AVornicDynamicMenuGUIActor::GetDynamicMenuWidget()
{
	if (IsValid(DynamicMenuWidget))
	{
		return DynamicMenuWidget;
	}
	// The component may not have made its widget yet, so it is made here on demand. A failed cast
	// leaves the cache null and the next call tries again.
	if (DynamicMenuWidgetComponent && !DynamicMenuWidgetComponent->GetUserWidgetObject())
	{
		DynamicMenuWidgetComponent->InitWidget();
	}
	DynamicMenuWidget = DynamicMenuWidgetComponent ? Cast<UVornicDynamicMenuWidget>(DynamicMenuWidgetComponent->GetUserWidgetObject()) : nullptr;
	return DynamicMenuWidget;
}

void AVornicDynamicMenuGUIActor::AddItem(UVornicDynamicMenuItem* Item)
{
	if (IsValid(Item))
	{
		// Stored and looked up in lower case, so "Open" and "open" name the same item.
		IDToItemMap.Add(Item->ItemData.Id.ToLower(), Item);
	}
}

UVornicDynamicMenuItem* AVornicDynamicMenuGUIActor::FindItemByID(const FString& ItemID) const
{
	if (ItemID.IsEmpty())
	{
		return nullptr;
	}
	UVornicDynamicMenuItem* const* Found = IDToItemMap.Find(ItemID.ToLower());
	// An item that has been destroyed since it was added is reported as not found.
	return Found && IsValid(*Found) ? *Found : nullptr;
}

void AVornicDynamicMenuGUIActor::UpdateDynamicMenuWithView()
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector ViewLocation;
	FRotator ViewRotation;
	Character->GetView(ViewLocation, ViewRotation);
	FVector Direction = ViewLocation - DynamicMenuWidgetComponent->GetComponentLocation();
	// A viewer within about 0.0001 units of the menu gives no usable direction; the zero vector
	// then yields a zero rotation.
	Direction = Direction.SizeSquared() < 1e-8 ? FVector::ZeroVector : Direction.GetSafeNormal();
	// The direction runs from the menu to the viewer because a widget component shows its front
	// along its own +X axis.
	FRotator Facing = Direction.Rotation();
	Facing.Roll = 0.0;
	DynamicMenuWidgetComponent->SetWorldRotation(Facing);
}

void AVornicDynamicMenuGUIActor::ShowDynamicMenu(bool bShow)
{
	UVornicDynamicMenuWidget* Widget = GetDynamicMenuWidget();
	if (bShow)
	{
		// Turned before it becomes visible, so the first frame shown already faces the viewer.
		UpdateDynamicMenuWithView();
		if (Widget)
		{
			Widget->NativeConstruct();
			Widget->SetVisibility(ESlateVisibility::Visible);
		}
		// Collision follows visibility, so a hidden menu does not catch pointer traces.
		SetActorEnableCollision(true);
		DynamicMenuWidgetComponent->SetVisibility(true, true);
		bDynamicMenuShown = true;
		return;
	}
	if (Widget)
	{
		Widget->InstantHide();
	}
	// The component is switched off here if there is no widget or the widget names another actor;
	// otherwise this method leaves the component to the widget's own hiding.
	if (!Widget || Widget->MenuActor.Get() != this)
	{
		HideWidgetComponent_Internal();
	}
	bDynamicMenuShown = false;
}

void AVornicDynamicMenuGUIActor::Clients_ShowDynamicMenu_Implementation(bool bShow)
{
	ShowDynamicMenu(bShow);
}

void AVornicDynamicMenuGUIActor::HideWidgetComponent_Internal()
{
	DynamicMenuWidgetComponent->SetVisibility(false, true);
	SetActorEnableCollision(false);
}

void AVornicDynamicMenuGUIActor::OnItemClicked_FromUI(UVornicDynamicMenuItem* Item)
{
	UWorld* World = GetWorld();
	OnItemClicked(Item, Cast<AVornicController>(VornicLocalPlayer::GetController(World)));
}

// Runs the click on the server only. A client changes nothing locally: its rows move when the ID
// comes back through Clients_ClickDynamicMenuItem.
void AVornicDynamicMenuGUIActor::OnItemClicked(UVornicDynamicMenuItem* Item, AVornicController* Controller, bool bReplayedFromPeer)
{
	if (!IsValid(Item))
	{
		return;
	}
	// Only the ID crosses the network, since widgets are not replicated and each machine has its
	// own items.
	const FString ItemID = Item->ItemData.Id;
	if (!HasAuthority())
	{
		// The engine accepts a server call only from an object the client's connection owns, so
		// the click goes through the owning controller's relay.
		const AVornicController* Owner = GetOwningController().Get();
		if (UVornicGlobalRpcCaller* Relay = IsValid(Owner) ? Owner->GetGlobalRpcCaller() : nullptr)
		{
			Relay->Server_ClickDynamicMenuItem(this, ItemID, Controller);
		}
		return;
	}
	AVornicTransformNode* Node = DynamicMenuOwner;
	if (!IsValid(Node))
	{
		return;
	}
	Item->ExecuteAction();
	// A click that came from a peer is that peer's notice: it is not sent to the room again.
	if (!bReplayedFromPeer)
	{
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyMenu(Node, ItemID);
		}
	}
	Node->OnDynamicMenuItemClicked.Broadcast(Node, ItemID, Controller);
	AVornicTransformNode::StaticDynamicMenuItemClicked.Broadcast(Node, ItemID, Controller);
	// Sent for a replayed click too; only the session notice above is skipped for it.
	Clients_ClickDynamicMenuItem(this, ItemID);
}

void AVornicDynamicMenuGUIActor::Clients_ClickDynamicMenuItem_Implementation(AVornicDynamicMenuGUIActor* InDynamicMenu, const FString& ItemID)
{
	if (IsValid(InDynamicMenu))
	{
		// Looked up in the receiving machine's own map, so an ID it has no item for is ignored.
		if (UVornicDynamicMenuItem* Item = InDynamicMenu->FindItemByID(ItemID))
		{
			InDynamicMenu->OnItemClicked_Internal(Item);
		}
	}
}

void AVornicDynamicMenuGUIActor::OnItemClicked_Internal(UVornicDynamicMenuItem* Item)
{
	UVornicDynamicMenuWidget* Widget = GetDynamicMenuWidget();
	if (!IsValid(Item) || !Item->MyRow || !Widget)
	{
		return;
	}
	const int32 RowIndex = Widget->GetRowLogicalIndex(Item->MyRow);
	// The item's row is not open at the moment, so there is nothing to open below it.
	if (RowIndex < 0)
	{
		return;
	}
	// Closes the rows below the clicked one from the end, so the remaining indices stay valid:
	// with rows 0 to 3 open and a click in row 1, row 3 goes first, then row 2.
	for (int32 Index = Widget->GetNumberOfLogicalRows() - 1; Index > RowIndex; --Index)
	{
		Widget->RemoveLogicalRow(Widget->GetRowAtLogicalIndex(Index));
	}
	if (Item->ChildRow)
	{
		Widget->AddRow(Item->ChildRow);
		Item->ChildRow->PlayShowAnimation();
	}
	else
	{
		// An item without a child row opens nothing, so the rows are only laid out again after the
		// removals.
		Widget->RebuildRows();
	}
}

bool AVornicDynamicMenuGUIActor::IsHitOnButton(const FWidgetPath& Path)
{
	if (!Path.IsValid())
	{
		return false;
	}
	// The path runs from the window to the innermost widget. Walking back from the end finds a
	// button even when the hit is on the text or image inside it.
	for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
	{
		if (Path.Widgets[Index].Widget->GetType() == FName(TEXT("SButton")))
		{
			return true;
		}
	}
	return false;
}

// Returns true only for a hit on a button of this menu; a hit on its empty area is refused and not
// recorded.
bool AVornicDynamicMenuGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (Hit.GetComponent() != DynamicMenuWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, DynamicMenuWidgetComponent, Path);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!IsValidHitOnWidget(Path) || !IsHitOnButton(Path) || !Character)
	{
		return false;
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
	{
		// Gives the interaction component this exact hit, so the press that follows lands on the
		// point tested here.
		Interaction->SetCustomHitResult(Hit);
	}
	HitComponents.Add(InteractionID, Hit.GetComponent());
	return true;
}

// Presses only if the last hit recorded for this interaction ID is this menu, so OnGUIHit has to
// come first.
void AVornicDynamicMenuGUIActor::OnPress(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (Recorded && Recorded->Get() == DynamicMenuWidgetComponent && Character)
	{
		if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
		{
			Interaction->PressPointerKey(EKeys::LeftMouseButton);
		}
	}
}

// Needs the record too, so it must come before EndGUIHit; afterwards the button would not get its
// release.
void AVornicDynamicMenuGUIActor::OnRelease(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (Recorded && Recorded->Get() == DynamicMenuWidgetComponent && Character)
	{
		if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
		{
			Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
		}
	}
}

void AVornicDynamicMenuGUIActor::EndGUIHit(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	if (!Recorded)
	{
		return;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (Recorded->Get() == DynamicMenuWidgetComponent && Character)
	{
		if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
		{
			// An empty hit takes the pointer off the menu.
			Interaction->SetCustomHitResult(FHitResult());
		}
	}
	// Removed last, because Recorded points into this map.
	HitComponents.Remove(InteractionID);
}
