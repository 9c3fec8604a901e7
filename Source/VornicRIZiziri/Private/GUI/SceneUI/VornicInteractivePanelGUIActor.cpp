/*
 * Shows an HTML page on a quad in the world and routes pointer input and in-page video between
 * page and engine. Init must run first: it creates the widget with its browser, connects the page
 * bridge and hands the widget to the component; before that, browser calls do nothing. HTML waits
 * as pending until the browser has a native view, and a finished load flushes it. Pointer hits are
 * claimed by the page's reported rectangles or by its pixel opacity. Video commands from the page
 * fill a map of players whose state a timer sends back as script.
 */
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"

#include "Blueprint/WidgetTree.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Image.h"
#include "Components/WidgetComponent.h"
#include "GUI/Web/VornicPageRaster.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicPanelVideo.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "System/VornicViveFieldKeyboard.h"
#include "TimerManager.h"
#include "Widgets/Layout/Anchors.h"

namespace VornicInteractivePanelGUIActorLocal
{
	// The stencil of widgets drawn over the scene with their own colours.
	constexpr int32 OverlayStencil = 200;
	// The opacity a page pixel needs to take a hit when the material names no clip value.
	constexpr float DefaultClipValue = 0.3333f;
	// How often the page hears its videos' state.
	constexpr float VideoStateSeconds = 0.25f;
	// What a panel page may make its panel hold: rectangles of its hit map, videos handed over.
	const TLimitSetting<int32> MaxRects(TEXT("WebBrowser"), TEXT("MaxHitMapRects"), FVornicPanelHitMap::MaxRects, 0, 1 << 20);
	const TLimitSetting<int32> MaxVideos(TEXT("WebBrowser"), TEXT("MaxPanelVideos"), AVornicInteractivePanelGUIActor::MaxVideos, 0, 1024);

	// One report number: text that is no number reads 0; NaN and infinities are refused.
	bool ReadPanelNumber(const FString& Part, double& Out)
	{
		const FString Trimmed = Part.TrimStartAndEnd();
		// The words are looked for in the text itself, before parsing, so "NaN" or "-inf" is
		// refused whatever the number parser makes of it.
		if (Trimmed.Contains(TEXT("nan"), ESearchCase::IgnoreCase) || Trimmed.Contains(TEXT("inf"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		const float Value = FCString::Atof(*Trimmed);
		Out = double(Value);
		// Refuses numbers that overflow to infinity when read as a float.
		return FMath::IsFinite(Value);
	}

	// Reads a comma-separated list. Empty parts are skipped, so "1,,2" gives two numbers and an
	// empty text succeeds with none. On failure Out may hold the numbers read so far, and the
	// caller has to discard it.
	bool ReadPanelNumbers(const FString& Text, TArray<double>& Out)
	{
		TArray<FString> Parts;
		Text.ParseIntoArray(Parts, TEXT(","), true);
		Out.Reserve(Parts.Num());
		for (const FString& Part : Parts)
		{
			double Value = 0.0;
			if (!ReadPanelNumber(Part, Value))
			{
				return false;
			}
			Out.Add(Value);
		}
		return true;
	}
}

// Hit map -------------------------------------------------------------------------------------------

bool FVornicPanelHitMap::Parse(const FString& Text, FVornicPanelHitMap& Out)
{
	using namespace VornicInteractivePanelGUIActorLocal;
	FString Head;
	FString Tail;
	// The part before the first semicolon is the page size, the rest holds the rectangles as left,
	// top, right, bottom. "800,600;10,20,110,60" is a page of 800 by 600 with one rectangle;
	// "800,600;" is valid and has none.
	if (!Text.Split(TEXT(";"), &Head, &Tail))
	{
		return false;
	}
	TArray<double> Size;
	TArray<double> Numbers;
	if (!ReadPanelNumbers(Head, Size) || Size.Num() != 2 || Size[0] < 0.0 || Size[1] < 0.0)
	{
		return false;
	}
	// The count is checked before anything is reserved, which bounds what a page can make the map
	// hold.
	if (!ReadPanelNumbers(Tail, Numbers) || Numbers.Num() % 4 != 0 || Numbers.Num() / 4 > VornicInteractivePanelGUIActorLocal::MaxRects.Get())
	{
		return false;
	}
	FVornicPanelHitMap Map;
	Map.PageSize = FVector2D(Size[0], Size[1]);
	Map.Rects.Reserve(Numbers.Num() / 4);
	for (int32 I = 0; I + 3 < Numbers.Num(); I += 4)
	{
		Map.Rects.Add(FBox2D(FVector2D(Numbers[I], Numbers[I + 1]), FVector2D(Numbers[I + 2], Numbers[I + 3])));
	}
	// Out is written once everything has parsed, so a bad report leaves the caller's previous map
	// intact.
	Out = MoveTemp(Map);
	return true;
}

// Scales a position from the 0 to 1 range to page units and tests it against the rectangles. On a
// page of 800 by 600, (0.05, 0.05) becomes (40, 30), which lies inside the rectangle 10,20,110,60.
// Points exactly on an edge do not count, so a rectangle without area takes no hit.
bool FVornicPanelHitMap::IsOnRect(const FVector2D& Uv) const
{
	// No page size has been reported yet, so positions cannot be scaled.
	if (FMath::Abs(PageSize.X) <= 0.0001 && FMath::Abs(PageSize.Y) <= 0.0001)
	{
		return false;
	}
	const FVector2D Point(Uv.X * PageSize.X, Uv.Y * PageSize.Y);
	for (const FBox2D& Rect : Rects)
	{
		if (Point.X > Rect.Min.X && Point.X < Rect.Max.X && Point.Y > Rect.Min.Y && Point.Y < Rect.Max.Y)
		{
			return true;
		}
	}
	return false;
}

// Widget --------------------------------------------------------------------------------------------

bool UVornicInteractivePanelWidget::Initialize()
{
	const bool bResult = Super::Initialize();
	// A root that already exists means the widgets were built. Init calls Initialize explicitly
	// after CreateWidget, and this check keeps that from building a second browser.
	if (!WidgetTree || WidgetTree->RootWidget)
	{
		return bResult;
	}
	Canvas = WidgetTree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass(), TEXT("InteractivePanelRoot"));
	Browser = WidgetTree->ConstructWidget<UVornicWebBrowser>(UVornicWebBrowser::StaticClass(), TEXT("InteractivePanelBrowser"));
	WidgetTree->RootWidget = Canvas;
	if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Browser))
	{
		// Anchors from corner to corner with zero offsets stretch the browser over the whole
		// canvas.
		Slot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 1.f));
		Slot->SetOffsets(FMargin(0.f));
	}
	// A see-through page under the viewer's loopback base, answered from the package.
	Browser->InitialURL = UVornicWebBrowser::LocalBaseUrl();
	Browser->bSupportsTransparency = true;
	Browser->bInterceptLoadRequests = true;
	Browser->OnLoadCompleted.BindUObject(this, &UVornicInteractivePanelWidget::HandleBrowserLoaded);
	Browser->OnShowKeyboard.AddDynamic(this, &UVornicInteractivePanelWidget::OpenKeyboard);
	return bResult;
}

// Opens the field keyboard with the text of the page's field and has what is typed sent back
// through OnModifierCharInput. Without a world, game instance or keyboard subsystem it does
// nothing.
void UVornicInteractivePanelWidget::OpenKeyboard(FString FieldText)
{
	UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	UVornicViveFieldKeyboard* Keyboard = GameInstance ? GameInstance->GetSubsystem<UVornicViveFieldKeyboard>() : nullptr;
	if (!Keyboard)
	{
		return;
	}
	Keyboard->BeginExternalSession(FVornicKeyboardTextCommitted::CreateUObject(this, &UVornicInteractivePanelWidget::OnModifierCharInput), FieldText);
}

void UVornicInteractivePanelWidget::OnModifierCharInput(const FString& Chars)
{
	if (Browser)
	{
		Browser->HandleModifierCharacter(Chars);
	}
}

// Adds an image layer for content drawn over the page. It starts collapsed and with zero offsets,
// so the caller has to place and show it. Returns null before the canvas exists.
UImage* UVornicInteractivePanelWidget::AddOverlayImage()
{
	if (!WidgetTree || !Canvas)
	{
		return nullptr;
	}
	UImage* Image = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass());
	if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Image))
	{
		Slot->SetOffsets(FMargin(0.f));
		// The browser's slot keeps the default order of 0, so 1 puts the image above the page.
		Slot->SetZOrder(1);
	}
	Image->SetVisibility(ESlateVisibility::Collapsed);
	return Image;
}

// Loads the waiting page if the browser can take it; otherwise the page stays pending. LoadHTML
// tries right away and HandleBrowserLoaded tries again after a load. The flag, not the string,
// says that something waits, so an empty page can be pending too.
void UVornicInteractivePanelWidget::FlushPending()
{
	if (!Browser || !bHasPendingHTML || !Browser->HasNativeView())
	{
		return;
	}
	Browser->LoadString(PendingHTML, UVornicWebBrowser::LocalBaseUrl());
	bHasPendingHTML = false;
	PendingHTML.Reset();
}

void UVornicInteractivePanelWidget::HandleBrowserLoaded()
{
	// Remembered before the flush, because FlushPending clears the flag.
	const bool bWasPending = bHasPendingHTML;
	FlushPending();
	// The load that only triggered the flush is not the page's own load.
	if (!bWasPending)
	{
		OnPageLoaded.Broadcast();
	}
}

// Actor ---------------------------------------------------------------------------------------------

AVornicInteractivePanelGUIActor::AVornicInteractivePanelGUIActor()
{
	// The actor needs no tick: video state runs on a timer and the rest is driven by events.
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
	bOwnedByLocalPlayer = false;
	bBlocksMovement = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	// The page is drawn on a see-through quad in the world at its layout size; the node places the
	// panel's root and sizes the page. The node's placement sets the root's whole world transform
	// (turn included, its scale carrying the page's pixel size), shared with the other node panels,
	// so the page component keeps no scale or turn of its own below that root.
	PanelWidgetComponent = CreateDefaultSubobject<UVornicPageWidgetComponent>(TEXT("InteractivePanelWidget"));
	PanelWidgetComponent->SetupAttachment(GetRootComponent());
	PanelWidgetComponent->SetMobility(EComponentMobility::Movable);
	PanelWidgetComponent->SetWidgetSpace(EWidgetSpace::World);
	PanelWidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
	PanelWidgetComponent->SetBackgroundColor(FLinearColor::Transparent);
	PanelWidgetComponent->SetPivot(FVector2D(0.5, 0.5));
	PanelWidgetComponent->SetDrawSize(FVector2D(1000.0, 1000.0));
	PanelWidgetComponent->SetTwoSided(true);
	PanelWidgetComponent->SetTickWhenOffscreen(true);
	// Pointer traces can hit the quad, but it takes no part in physical simulation.
	PanelWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	PanelWidgetComponent->SetCastShadow(false);
	// Starts hidden; ShowPanel makes it visible.
	PanelWidgetComponent->SetVisibility(false, true);
}

AVornicInteractivePanelGUIActor::~AVornicInteractivePanelGUIActor() = default;

// Null until Init has created the widget, which on a dedicated server does not happen. Callers
// have to check.
UVornicWebBrowser* AVornicInteractivePanelGUIActor::GetBrowser() const
{
	return PanelWidget ? PanelWidget->Browser : nullptr;
}

// Creates the page widget and connects it to the node. Can be called again: the existing widget is
// kept, the new HTML is ignored, and at most the head-up settings are added.
void AVornicInteractivePanelGUIActor::Init(AVornicInteractivePanelNode* Node, bool bInMask, const FString& InitialHTML)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	if (PanelWidget)
	{
		if (bInMask)
		{
			ApplyHeadUpSettings();
		}
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	PanelWidget = CreateWidget<UVornicInteractivePanelWidget>(World, UVornicInteractivePanelWidget::StaticClass());
	if (!PanelWidget)
	{
		return;
	}
	// The browser has to exist before the lines below connect the bridge and set the first page.
	PanelWidget->Initialize();
	OwnerNode = Node;
	UVornicWebBrowser* Browser = GetBrowser();
	// The page's hit map and video commands arrive through the node's bridge component. Without
	// one the page still shows, but hits rest on pixel opacity alone.
	if (UVornicWebPageBridgeComponent* Bridge = UVornicWebPageBridgeComponent::FindOn(Node))
	{
		Bridge->BindTo(Browser);
		Bridge->OnHitMap.BindUObject(this, &AVornicInteractivePanelGUIActor::SetHitMap);
		Bridge->OnVideo.BindUObject(this, &AVornicInteractivePanelGUIActor::HandlePageVideo);
	}
	if (Browser && !InitialHTML.IsEmpty())
	{
		// The browser starts directly with this page. The flag lets LoadHTML recognise the node's
		// first load as a repeat of it.
		Browser->SetInitialContents(InitialHTML);
		PanelWidget->bInitialHTMLGiven = true;
	}
	if (IsValid(Node))
	{
		PanelWidget->OnPageLoaded.AddUObject(Node, &AVornicInteractivePanelNode::HandlePageLoaded);
	}
	// Bridge and load handlers are connected before the component receives the widget.
	PanelWidgetComponent->SetWidget(PanelWidget);
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, PanelWidgetComponent);
	if (bInMask)
	{
		ApplyHeadUpSettings();
	}
}

// Plain assignments, so repeating it changes nothing. Init calls it for a new panel and also for
// an existing one that becomes head-up.
void AVornicInteractivePanelGUIActor::ApplyHeadUpSettings()
{
	if (!PanelWidgetComponent)
	{
		return;
	}
	// A head-up panel is drawn over the scene with its own colours and is hit on the GUI channel.
	bHeadUp = true;
	PanelWidgetComponent->SetTwoSided(false);
	PanelWidgetComponent->SetCustomDepthStencilValue(VornicInteractivePanelGUIActorLocal::OverlayStencil);
	PanelWidgetComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Block);
	// The stencil value above has an effect only while the component is drawn into custom depth.
	PanelWidgetComponent->SetRenderCustomDepth(true);
	PanelWidgetComponent->SetTranslucentSortPriority(1000);
}

// Queues a page and loads it as soon as the browser is ready. One page can wait at a time, so a
// newer call replaces an older one that was not loaded yet.
void AVornicInteractivePanelGUIActor::LoadHTML(const FString& HTML)
{
	if (!PanelWidget)
	{
		return;
	}
	if (PanelWidget->bInitialHTMLGiven && !PanelWidget->bInitialLoadConsumed)
	{
		// Marked as used before the comparison, so just the first call can be skipped; loading the
		// same page again later is a real reload.
		PanelWidget->bInitialLoadConsumed = true;
		// The node's first load repeats the first page; a page that changed since still loads.
		const UVornicWebBrowser* Browser = GetBrowser();
		if (Browser && Browser->GetInitialContents() == HTML)
		{
			return;
		}
	}
	PanelWidget->PendingHTML = HTML;
	PanelWidget->bHasPendingHTML = true;
	PanelWidget->FlushPending();
}

// Sets both the actor and the component, because the constructor hides the component on its own
// and showing the actor alone would not reveal it.
void AVornicInteractivePanelGUIActor::ShowPanel(bool bShow)
{
	SetActorHiddenInGame(!bShow);
	if (PanelWidgetComponent)
	{
		PanelWidgetComponent->SetVisibility(bShow, true);
	}
}

void AVornicInteractivePanelGUIActor::ExecuteJavascript(const FString& Script)
{
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->ExecuteJavascript(Script);
	}
}

void AVornicInteractivePanelGUIActor::SetWidgetComponentsSize(FVector2D DrawSize, float RasterScale)
{
	if (!PanelWidgetComponent)
	{
		return;
	}
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->SetRasterScale(RasterScale);
	}
	PanelWidgetComponent->SetDrawSize(DrawSize);
	// The collision shape was made for the old size; without rebuilding it, pointer traces would
	// keep hitting the former area.
	PanelWidgetComponent->RecreatePhysicsState();
}

void AVornicInteractivePanelGUIActor::SetHitMap(const FString& Text)
{
	// A report that does not parse leaves the last good map in use.
	if (!FVornicPanelHitMap::Parse(Text, HitMap))
	{
		UE_LOG(LogTemp, Verbose, TEXT("Page hit map ignored: it does not parse"));
	}
}

void AVornicInteractivePanelGUIActor::BeginPlay()
{
	Super::BeginPlay();
	// The flag limits activation to one time even if play begins again for this actor.
	if (GetNetMode() != NM_DedicatedServer && !bActivatedOnce)
	{
		bActivatedOnce = true;
		ActivateGUI();
	}
}

void AVornicInteractivePanelGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Closes players and timer while the actor is still fully in play.
	CloseVideos();
	Super::EndPlay(EndPlayReason);
}

// Pointer --------------------------------------------------------------------------------------------

AVornicController* AVornicInteractivePanelGUIActor::ResolveController() const
{
	if (AVornicController* Cached = CachedController.Get(); IsValid(Cached))
	{
		return Cached;
	}
	AVornicController* Found = GetOwningController().Get();
	if (!IsValid(Found))
	{
		Found = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
	}
	CachedController = Found;
	return IsValid(Found) ? Found : nullptr;
}

// Null when there is no controller, no character or no such pointer, so callers test the result
// before use.
UWidgetInteractionComponent* AVornicInteractivePanelGUIActor::GetPointerInteraction(int32 InteractionID) const
{
	const AVornicController* Controller = ResolveController();
	const IVornicCharacterInterface* Character = Controller ? Controller->GetSimCharacter() : nullptr;
	return Character ? Character->GetWidgetInteraction(InteractionID) : nullptr;
}

// Decides whether a trace hit belongs to the panel or passes through a see-through part of the
// page. Cheap tests come first; the pixel is read last.
bool AVornicInteractivePanelGUIActor::ClaimsHit(const FHitResult& Hit) const
{
	if (!PanelWidgetComponent || Hit.GetComponent() != PanelWidgetComponent)
	{
		return false;
	}
	// While a pointer is held down, any hit on the quad is claimed. A drag that crosses a
	// transparent area therefore does not lose the panel.
	if (PressedPointers.Num() > 0)
	{
		return true;
	}
	const FVector2D Draw = PanelWidgetComponent->GetDrawSize();
	if (Draw.X <= 0.0 || Draw.Y <= 0.0)
	{
		return false;
	}
	FVector2D Local;
	PanelWidgetComponent->GetLocalHitLocation(Hit.ImpactPoint, Local);
	const FVector2D Uv(Local.X / Draw.X, Local.Y / Draw.Y);
	// Rectangles reported by the page count even where its pixels are transparent.
	if (HitMap.IsOnRect(Uv))
	{
		return true;
	}
	const UVornicWebBrowser* Browser = GetBrowser();
	const TOptional<uint8> Alpha = Browser ? Browser->GetAlphaAt(Uv) : TOptional<uint8>();
	if (!Alpha.IsSet())
	{
		// Without a readable pixel the hit is not claimed.
		return false;
	}
	const UMaterialInterface* Material = PanelWidgetComponent->GetMaterial(0);
	const UMaterial* Base = Material ? Material->GetMaterial() : nullptr;
	const float Clip = Base ? Base->OpacityMaskClipValue : VornicInteractivePanelGUIActorLocal::DefaultClipValue;
	// Uses the material's own clip value, so what is drawn and what can be hit agree. With the
	// default of 0.3333, an alpha of 85 (0.33333) is a hit and 84 (0.3294) is not.
	return Clip <= static_cast<float>(Alpha.GetValue()) / 255.0f;
}

bool AVornicInteractivePanelGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	return PanelWidget && TakeWidgetHit(Hit, PanelWidgetComponent, InteractionID);
}

void AVornicInteractivePanelGUIActor::OnPress(int32 InteractionID)
{
	// The press counts if the pointer's last recorded hit was this quad and its interaction
	// component exists. Otherwise nothing is added to PressedPointers, which would make ClaimsHit
	// take hits for a press the page did not get.
	if (PanelWidgetComponent && GetRecordedPointerHit(InteractionID) == PanelWidgetComponent && GetPointerInteraction(InteractionID))
	{
		PressRecordedPointer(InteractionID, true, PanelWidgetComponent);
		PressedPointers.Add(InteractionID);
	}
}

void AVornicInteractivePanelGUIActor::OnRelease(int32 InteractionID)
{
	// Removed without conditions, so a release ends the claim on all hits even when the pointer
	// has left the panel.
	PressedPointers.Remove(InteractionID);
	if (PanelWidgetComponent)
	{
		PressRecordedPointer(InteractionID, false, PanelWidgetComponent);
	}
}

void AVornicInteractivePanelGUIActor::EndGUIHit(int32 InteractionID)
{
	// A pointer that leaves counts as no longer pressed, even if no release follows.
	PressedPointers.Remove(InteractionID);
	// The record may already belong to another component, which must not be ended from here.
	if (PanelWidgetComponent && GetRecordedPointerHit(InteractionID) == PanelWidgetComponent)
	{
		EndRecordedPointer(InteractionID);
	}
}

void AVornicInteractivePanelGUIActor::OnMouseWheel(float Amount, int32 InteractionID)
{
	// Non-finite amounts are dropped before they reach the page.
	if (!PanelWidgetComponent || GetRecordedPointerHit(InteractionID) != PanelWidgetComponent || !FMath::IsFinite(Amount))
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->ScrollWheel(Amount);
	}
}

// In-page video --------------------------------------------------------------------------------------

bool AVornicInteractivePanelGUIActor::IsVideoId(const FString& Id, bool bNumbered)
{
	constexpr int32 MaxKey = 32;
	constexpr int32 MaxNumber = 9;
	int32 Colon = INDEX_NONE;
	const bool bHasColon = Id.FindChar(TEXT(':'), Colon);
	if (bHasColon != bNumbered)
	{
		return false;
	}
	const int32 KeyLen = bHasColon ? Colon : Id.Len();
	if (KeyLen < 1 || KeyLen > MaxKey)
	{
		return false;
	}
	for (int32 Index = 0; Index < KeyLen; ++Index)
	{
		// IsAlnum can accept letters beyond ASCII, so the code limit is tested as well.
		if (!FChar::IsAlnum(Id[Index]) || Id[Index] >= 0x80)
		{
			return false;
		}
	}
	if (!bNumbered)
	{
		return true;
	}
	const FString Number = Id.Mid(Colon + 1);
	if (Number.IsEmpty() || Number.Len() > MaxNumber || Number[0] == TEXT('0'))
	{
		return false;
	}
	// Also rejects a second colon, since the number is everything after the first one.
	for (const TCHAR Char : Number)
	{
		if (Char < TEXT('0') || Char > TEXT('9'))
		{
			return false;
		}
	}
	return true;
}

// Carries out one video command from the page. "page" names the current document by its key alone;
// the other commands name a video as key and number. Malformed ids, unknown commands and commands
// for a video that is not open are ignored.
void AVornicInteractivePanelGUIActor::HandlePageVideo(const FString& Id, const FString& Op, const FString& Arg)
{
	const bool bPageOp = Op.Equals(TEXT("page"), ESearchCase::IgnoreCase);
	if (!IsVideoId(Id, !bPageOp))
	{
		return;
	}
	// The first command of another document stops every video of the previous one.
	FString PageKey = Id;
	// With no colon, Split fails and PageKey keeps the whole id, which is right for "page". With
	// "a1:7" it becomes "a1".
	Id.Split(TEXT(":"), &PageKey, nullptr);
	if (!PageKey.Equals(CurrentPageKey, ESearchCase::IgnoreCase))
	{
		CloseVideos();
		CurrentPageKey = PageKey;
	}
	// Lowercase, so different spellings of an id reach the same player.
	const FString Key = Id.ToLower();
	if (bPageOp)
	{
		return;
	}
	if (Op.Equals(TEXT("open"), ESearchCase::IgnoreCase))
	{
		FString Flags;
		FString Address;
		// Arg is a comma-separated flag list, a semicolon and the address. The split is at the
		// first semicolon, so the address may contain more. Opening an id that is already open
		// changes nothing.
		if (!PanelWidget || Videos.Contains(Key) || !Arg.Split(TEXT(";"), &Flags, &Address))
		{
			return;
		}
		// Only web addresses reach the player; the page shows anything else as unavailable.
		if (!Address.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) && !Address.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			return;
		}
		const int32 VideoCap = VornicInteractivePanelGUIActorLocal::MaxVideos.Get();
		if (Videos.Num() >= VideoCap)
		{
			// Logged once per panel, so a page that keeps asking cannot flood the log.
			if (!bLoggedVideoCap)
			{
				bLoggedVideoCap = true;
				UE_LOG(LogTemp, Warning, TEXT("A panel page hands over more than %d videos; the others are not played (later ones are not logged)"), VideoCap);
			}
			return;
		}
		TArray<FString> Words;
		Flags.ParseIntoArray(Words, TEXT(","), true);
		auto Has = [&Words](const TCHAR* Word) {
			return Words.ContainsByPredicate([Word](const FString& W) { return W.TrimStartAndEnd().Equals(Word, ESearchCase::IgnoreCase); });
		};
		UVornicPanelVideo* Video = NewObject<UVornicPanelVideo>(this);
		Video->Open(PanelWidget, PanelWidgetComponent, Address, Has(TEXT("autoplay")), Has(TEXT("loop")), Has(TEXT("muted")));
		Videos.Add(Key, Video);
		UWorld* World = GetWorld();
		// One repeating timer serves all videos of the panel; it is started with the first and
		// left running for later ones.
		if (World && !World->GetTimerManager().IsTimerActive(VideoStateTimer))
		{
			World->GetTimerManager().SetTimer(VideoStateTimer, this, &AVornicInteractivePanelGUIActor::PushVideoState, VornicInteractivePanelGUIActorLocal::VideoStateSeconds, true);
		}
		return;
	}
	UVornicPanelVideo** Found = Videos.Find(Key);
	UVornicPanelVideo* Video = Found ? *Found : nullptr;
	if (!Video)
	{
		return;
	}
	if (Op.Equals(TEXT("area"), ESearchCase::IgnoreCase))
	{
		Video->SetArea(Arg);
	}
	else if (Op.Equals(TEXT("play"), ESearchCase::IgnoreCase))
	{
		Video->Play();
	}
	else if (Op.Equals(TEXT("pause"), ESearchCase::IgnoreCase))
	{
		Video->Pause();
	}
	else if (Op.Equals(TEXT("seek"), ESearchCase::IgnoreCase))
	{
		// Text that is not a number reads as 0 and seeks to the start.
		Video->Seek(FCString::Atod(*Arg));
	}
	else if (Op.Equals(TEXT("mute"), ESearchCase::IgnoreCase))
	{
		Video->SetMuted(Arg == TEXT("1"));
	}
	else if (Op.Equals(TEXT("close"), ESearchCase::IgnoreCase))
	{
		// Closed before its entry is dropped. The timer is left alone here; PushVideoState stops
		// it when it finds the map empty.
		Video->Close();
		Videos.Remove(Key);
	}
}

// Builds the script that reports all videos as one object, keyed by video id. Refresh is called on
// each player and its result is inserted as it is, so it has to be valid script text.
FString AVornicInteractivePanelGUIActor::BuildVideoStateScript(const TMap<FString, UVornicPanelVideo*>& InVideos)
{
	FString Entries;
	for (const TPair<FString, UVornicPanelVideo*>& Entry : InVideos)
	{
		if (Entry.Value)
		{
			// Ids are "key:number" from the page script; quoted as script text all the same.
			Entries += FString::Printf(TEXT("'%s':%s,"), *UVornicWebPageBridgeComponent::EscapeForJs(Entry.Key), *Entry.Value->Refresh());
		}
	}
	// The test before the call makes the script do nothing on a page that has not defined the
	// function. The comma after the last entry is allowed in a script object.
	return FString::Printf(TEXT("window.__vornicVideoState&&window.__vornicVideoState({%s});"), *Entries);
}

// Runs on the timer. With no videos left it stops the timer, and the next "open" starts it again.
void AVornicInteractivePanelGUIActor::PushVideoState()
{
	if (Videos.IsEmpty())
	{
		if (UWorld* World = GetWorld())
		{
			World->GetTimerManager().ClearTimer(VideoStateTimer);
		}
		return;
	}
	if (GetBrowser())
	{
		ExecuteJavascript(BuildVideoStateScript(Videos));
	}
}

// Closes all players and stops the timer. Used when the page changes to another document and when
// play ends.
void AVornicInteractivePanelGUIActor::CloseVideos()
{
	for (const TPair<FString, UVornicPanelVideo*>& Entry : Videos)
	{
		if (Entry.Value)
		{
			Entry.Value->Close();
		}
	}
	Videos.Reset();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(VideoStateTimer);
	}
}

bool AVornicInteractivePanelGUIActor::IsVideoTimerActive() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(VideoStateTimer);
}
