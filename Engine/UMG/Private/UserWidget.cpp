#include "Blueprint/UserWidget.h"

#include "Blueprint/WidgetDesignerLayout.h"
#include "Blueprint/WidgetTree.h"
#include "Components/PanelWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Input/DragAndDrop.h"
#include "Slate/SObjectWidget.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/SNullWidget.h"

DEFINE_LOG_CATEGORY_STATIC(LogUserWidget, Log, All);

// UUserWidget -------------------------------------------------------------------------------------

UUserWidget::UUserWidget()
{
	// A user widget is hit where its own widgets are, not across its whole area.
	Visibility = ESlateVisibility::SelfHitTestInvisible;
}

bool UUserWidget::Initialize()
{
	if (bInitialized)
	{
		return false;
	}
	bInitialized = true;
	if (!WidgetTree)
	{
		WidgetTree = NewObject<UWidgetTree>(this, FName(TEXT("WidgetTree")));
	}
	BuildDesignerLayout();
	NativeOnInitialized();
	return true;
}

void UUserWidget::BuildDesignerLayout()
{
	if (const FWidgetDesignerLayout* Layout = FWidgetDesignerLayout::FindForClass(GetClass()); Layout && WidgetTree && !WidgetTree->RootWidget)
	{
		FWidgetDesignerLayout::Apply(*Layout, *this);
	}
}

TSharedRef<SWidget> UUserWidget::RebuildWidget()
{
	if (!bInitialized)
	{
		Initialize();
	}
	UWidget* Root = WidgetTree ? WidgetTree->RootWidget : nullptr;
	TSharedRef<SObjectWidget> ObjectWidget = SNew(SObjectWidget, this)[Root ? Root->TakeWidget() : SNullWidget::NullWidget];
	ObjectWidget->SetPadding(Padding);
	return ObjectWidget;
}

void UUserWidget::ReleaseSlateResources(bool bReleaseChildren)
{
	const TSharedPtr<SWidget> Old = MyWidget;
	Super::ReleaseSlateResources(bReleaseChildren);
	if (!bIsInViewport)
	{
		ViewportSlot.Reset();
	}
	if (Old)
	{
		static_cast<SObjectWidget&>(*Old).ResetWidget();
	}
	if (bReleaseChildren && WidgetTree && WidgetTree->RootWidget)
	{
		WidgetTree->RootWidget->ReleaseSlateResources(true);
	}
	if (bConstructed)
	{
		bConstructed = false;
		NativeDestruct();
	}
}

void UUserWidget::TickFromSlate(const FGeometry& MyGeometry, float InDeltaTime)
{
	if (!bConstructed)
	{
		bConstructed = true;
		NativeConstruct();
	}
	TickAnimations(InDeltaTime);
	NativeTick(MyGeometry, InDeltaTime);
}

bool UUserWidget::AddToViewport(int32 ZOrder)
{
	return AddToPlayerScreen(ZOrder);
}

bool UUserWidget::AddToPlayerScreen(int32 ZOrder)
{
	if (GetParent())
	{
		UE_LOG(LogUserWidget, Warning, TEXT("%s is in a panel and cannot be added to the viewport"), *GetName());
		return false;
	}
	UWorld* World = GetWorld();
	UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
	if (!Viewport)
	{
		if (UGameInstance* GameInstance = GetGameInstance(); GameInstance && GameInstance->GetWorld())
		{
			Viewport = GameInstance->GetWorld()->GetGameViewport();
		}
	}
	if (!Viewport)
	{
		UE_LOG(LogUserWidget, Warning, TEXT("%s: no game viewport to add the widget to"), *GetName());
		return false;
	}
	const bool bFirst = !MyWidget;
	Viewport->AddViewportWidgetContent(MakeViewportSlot(), ZOrder + 10);
	bIsInViewport = true;
	if (bFirst && !bConstructed)
	{
		bConstructed = true;
		NativeConstruct();
	}
	return true;
}

void UUserWidget::RemoveFromParent()
{
	if (bIsInViewport)
	{
		bIsInViewport = false;
		UWorld* World = GetWorld();
		UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
		if (Viewport && ViewportSlot)
		{
			Viewport->RemoveViewportWidgetContent(ViewportSlot.ToSharedRef());
		}
		ViewportSlot.Reset();
		ReleaseSlateResources(true);
		return;
	}
	Super::RemoveFromParent();
}

TSharedRef<SWidget> UUserWidget::MakeViewportSlot()
{
	if (!ViewportSlot)
	{
		const TWeakObjectPtr<UUserWidget> Self(this);
		// The canvas takes no hits itself: the view under the widget's empty parts stays reachable.
		ViewportSlot = SNew(SConstraintCanvas).Visibility(EVisibility::SelfHitTestInvisible)
			+ SConstraintCanvas::Slot()
				.Anchors(TAttribute<FAnchors>::CreateLambda([Self]() { return Self.IsValid() ? Self->ViewportAnchors : FAnchors(0.f, 0.f, 1.f, 1.f); }))
				.Offset(TAttribute<FMargin>::CreateLambda([Self]() { return Self.IsValid() ? Self->ViewportOffsets : FMargin(0.f); }))
				.Alignment(TAttribute<FVector2D>::CreateLambda([Self]() { return Self.IsValid() ? Self->ViewportAlignment : FVector2D(0.0, 0.0); }))
				.AutoSize(TAttribute<bool>::CreateLambda([Self]() {
					const UUserWidget* W = Self.Get();
					return W && !W->bViewportSizeSet && !W->ViewportAnchors.IsStretchedHorizontal() && !W->ViewportAnchors.IsStretchedVertical();
				}))
			[
				TakeWidget()
			];
	}
	return ViewportSlot.ToSharedRef();
}

namespace
{
	bool IsFiniteVector(const FVector2D& V, const TCHAR* What)
	{
		if (!V.ContainsNaN() && FMath::IsFinite(V.X) && FMath::IsFinite(V.Y))
		{
			return true;
		}
		static bool bTold = false;
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogUserWidget, Warning, TEXT("%s: a value that is not finite was refused"), What);
		}
		return false;
	}
}

void UUserWidget::SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale)
{
	if (!IsFiniteVector(Position, TEXT("SetPositionInViewport")))
	{
		return;
	}
	if (bRemoveDPIScale)
	{
		const UWorld* World = GetWorld();
		const UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
		const float Scale = Viewport ? Viewport->GetDPIScale() : 1.f;
		Position /= double(Scale);
	}
	ViewportAnchors = FAnchors(0.f, 0.f);
	ViewportOffsets.Left = float(Position.X);
	ViewportOffsets.Top = float(Position.Y);
}

void UUserWidget::SetDesiredSizeInViewport(FVector2D Size)
{
	if (!IsFiniteVector(Size, TEXT("SetDesiredSizeInViewport")))
	{
		return;
	}
	ViewportOffsets.Right = float(FMath::Max(0.0, Size.X));
	ViewportOffsets.Bottom = float(FMath::Max(0.0, Size.Y));
	bViewportSizeSet = true;
}

void UUserWidget::SetAnchorsInViewport(FAnchors Anchors)
{
	if (IsFiniteVector(Anchors.Minimum, TEXT("SetAnchorsInViewport")) && IsFiniteVector(Anchors.Maximum, TEXT("SetAnchorsInViewport")))
	{
		ViewportAnchors = Anchors;
	}
}

void UUserWidget::SetAlignmentInViewport(FVector2D Alignment)
{
	if (IsFiniteVector(Alignment, TEXT("SetAlignmentInViewport")))
	{
		ViewportAlignment = Alignment;
	}
}

void UUserWidget::SetOwningPlayer(APlayerController* LocalPlayerController)
{
	PlayerContext = LocalPlayerController;
}

APlayerController* UUserWidget::GetOwningPlayer() const
{
	APlayerController* PC = Cast<APlayerController>(PlayerContext.Get());
	return IsValid(PC) ? PC : nullptr;
}

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
	const APlayerController* PC = GetOwningPlayer();
	return PC ? PC->GetLocalPlayer() : nullptr;
}

UWorld* UUserWidget::GetWorld() const
{
	if (const APlayerController* PC = GetOwningPlayer())
	{
		return PC->GetWorld();
	}
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (UWorld* World = Cast<UWorld>(Outer))
		{
			return World;
		}
		if (const UGameInstance* GameInstance = Cast<UGameInstance>(Outer))
		{
			return GameInstance->GetWorld();
		}
		if (const UUserWidget* Parent = Cast<UUserWidget>(Outer))
		{
			return Parent->GetWorld();
		}
	}
	return nullptr;
}

void UUserWidget::SetPadding(FMargin InPadding)
{
	Padding = InPadding;
	if (MyWidget)
	{
		static_cast<SObjectWidget&>(*MyWidget).SetPadding(Padding);
	}
}

void UUserWidget::SetColorAndOpacity(FLinearColor InColorAndOpacity)
{
	ColorAndOpacity = InColorAndOpacity;
	if (MyWidget)
	{
		static_cast<SObjectWidget&>(*MyWidget).SetColorAndOpacity(ColorAndOpacity);
	}
}

FReply UUserWidget::NativeOnFocusReceived(const FGeometry&, const FFocusEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnKeyDown(const FGeometry&, const FKeyEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnKeyUp(const FGeometry&, const FKeyEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnMouseButtonDown(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnMouseButtonUp(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnMouseMove(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnMouseWheel(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnTouchStarted(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnTouchEnded(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnTouchMoved(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnPreviewMouseButtonDown(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
FReply UUserWidget::NativeOnMouseButtonDoubleClick(const FGeometry&, const FPointerEvent&) { return FReply::Unhandled(); }
bool UUserWidget::NativeOnDragOver(const FGeometry&, const FDragDropEvent&) { return false; }
bool UUserWidget::NativeOnDrop(const FGeometry&, const FDragDropEvent&) { return false; }

UUserWidget* UUserWidget::CreateWidgetInstance(UObject* OwningObject, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
	UClass* Class = UserWidgetClass.Get();
	if (!OwningObject || !Class)
	{
		UE_LOG(LogUserWidget, Warning, TEXT("CreateWidget: %s"), OwningObject ? TEXT("no widget class") : TEXT("no owner"));
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogUserWidget, Warning, TEXT("CreateWidget: %s is abstract"), *Class->GetName());
		return nullptr;
	}
	// Widgets live in their game instance (or the tree that makes them), owned by a player.
	APlayerController* Player = Cast<APlayerController>(OwningObject);
	UObject* Outer = OwningObject;
	if (Player)
	{
		Outer = Player->GetGameInstance() ? static_cast<UObject*>(Player->GetGameInstance()) : static_cast<UObject*>(Player);
	}
	else if (UWorld* World = Cast<UWorld>(OwningObject))
	{
		Outer = World->GetGameInstance() ? static_cast<UObject*>(World->GetGameInstance()) : static_cast<UObject*>(World);
		Player = World->GetGameInstance() ? World->GetGameInstance()->GetFirstLocalPlayerController(World) : nullptr;
	}
	else if (UGameInstance* GameInstance = Cast<UGameInstance>(OwningObject))
	{
		Player = GameInstance->GetFirstLocalPlayerController();
	}
	else if (UWidget* Widget = Cast<UWidget>(OwningObject))
	{
		Player = Widget->GetOwningPlayer();
	}
	else if (UWidgetTree* Tree = Cast<UWidgetTree>(OwningObject))
	{
		const UUserWidget* TreeOwner = Cast<UUserWidget>(Tree->GetOuter());
		Player = TreeOwner ? TreeOwner->GetOwningPlayer() : nullptr;
	}
	UUserWidget* NewWidget = NewObject<UUserWidget>(Outer, Class, WidgetName);
	NewWidget->SetOwningPlayer(Player);
	NewWidget->Initialize();
	return NewWidget;
}

// SObjectWidget -----------------------------------------------------------------------------------

SObjectWidget::SObjectWidget(UUserWidget* InWidgetObject) : WidgetObject(InWidgetObject) {}

void SObjectWidget::Construct(const FArguments& InArgs)
{
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

UUserWidget* SObjectWidget::GetWidgetObject() const
{
	return WidgetObject.Get();
}

void SObjectWidget::Tick(const FGeometry& AllottedGeometry, const double, const float InDeltaTime)
{
	if (UUserWidget* Widget = WidgetObject.Get())
	{
		Widget->TickFromSlate(AllottedGeometry, InDeltaTime);
	}
}

bool SObjectWidget::SupportsKeyboardFocus() const
{
	const UUserWidget* Widget = WidgetObject.Get();
	return Widget && Widget->IsFocusable();
}

#define VORNIC_FORWARD_REPLY(Call)                   \
	if (UUserWidget* Widget = WidgetObject.Get()) \
	{                                                \
		return Widget->Call;                         \
	}                                                \
	return FReply::Unhandled()

FReply SObjectWidget::OnFocusReceived(const FGeometry& G, const FFocusEvent& E) { VORNIC_FORWARD_REPLY(NativeOnFocusReceived(G, E)); }
FReply SObjectWidget::OnKeyDown(const FGeometry& G, const FKeyEvent& E) { VORNIC_FORWARD_REPLY(NativeOnKeyDown(G, E)); }
FReply SObjectWidget::OnKeyUp(const FGeometry& G, const FKeyEvent& E) { VORNIC_FORWARD_REPLY(NativeOnKeyUp(G, E)); }
FReply SObjectWidget::OnMouseButtonDown(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnMouseButtonDown(G, E)); }
FReply SObjectWidget::OnMouseButtonUp(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnMouseButtonUp(G, E)); }
FReply SObjectWidget::OnMouseMove(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnMouseMove(G, E)); }
FReply SObjectWidget::OnMouseWheel(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnMouseWheel(G, E)); }
FReply SObjectWidget::OnTouchStarted(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnTouchStarted(G, E)); }
FReply SObjectWidget::OnTouchEnded(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnTouchEnded(G, E)); }
FReply SObjectWidget::OnTouchMoved(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnTouchMoved(G, E)); }
FReply SObjectWidget::OnPreviewMouseButtonDown(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnPreviewMouseButtonDown(G, E)); }
FReply SObjectWidget::OnMouseButtonDoubleClick(const FGeometry& G, const FPointerEvent& E) { VORNIC_FORWARD_REPLY(NativeOnMouseButtonDoubleClick(G, E)); }
#undef VORNIC_FORWARD_REPLY

void SObjectWidget::OnMouseCaptureLost(const FCaptureLostEvent& E)
{
	if (UUserWidget* Widget = WidgetObject.Get())
	{
		Widget->NativeOnMouseCaptureLost(E);
	}
}

FReply SObjectWidget::OnDragOver(const FGeometry& G, const FDragDropEvent& E)
{
	UUserWidget* Widget = WidgetObject.Get();
	return Widget && Widget->NativeOnDragOver(G, E) ? FReply::Handled() : FReply::Unhandled();
}

FReply SObjectWidget::OnDrop(const FGeometry& G, const FDragDropEvent& E)
{
	UUserWidget* Widget = WidgetObject.Get();
	return Widget && Widget->NativeOnDrop(G, E) ? FReply::Handled() : FReply::Unhandled();
}

void SObjectWidget::OnFocusLost(const FFocusEvent& E)
{
	if (UUserWidget* Widget = WidgetObject.Get())
	{
		Widget->NativeOnFocusLost(E);
	}
}

void SObjectWidget::OnMouseEnter(const FGeometry& G, const FPointerEvent& E)
{
	SCompoundWidget::OnMouseEnter(G, E);
	if (UUserWidget* Widget = WidgetObject.Get())
	{
		Widget->NativeOnMouseEnter(G, E);
	}
}

void SObjectWidget::OnMouseLeave(const FPointerEvent& E)
{
	SCompoundWidget::OnMouseLeave(E);
	if (UUserWidget* Widget = WidgetObject.Get())
	{
		Widget->NativeOnMouseLeave(E);
	}
}

// UWidgetTree -------------------------------------------------------------------------------------

UWidget* UWidgetTree::ConstructWidgetOfClass(UClass* WidgetClass, FName WidgetName)
{
	if (!WidgetClass || !WidgetClass->IsChildOf(UWidget::StaticClass()))
	{
		UE_LOG(LogUserWidget, Warning, TEXT("ConstructWidget: not a widget class"));
		return nullptr;
	}
	if (WidgetClass->IsChildOf(UUserWidget::StaticClass()))
	{
		return UUserWidget::CreateWidgetInstance(this, WidgetClass, WidgetName);
	}
	if (WidgetClass->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogUserWidget, Warning, TEXT("ConstructWidget: %s is abstract"), *WidgetClass->GetName());
		return nullptr;
	}
	return NewObject<UWidget>(this, WidgetClass, WidgetName);
}

void UWidgetTree::ForWidgetAndChildren(UWidget* Widget, TFunctionRef<void(UWidget*)> Predicate)
{
	if (!Widget)
	{
		return;
	}
	Predicate(Widget);
	if (const UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
	{
		for (UWidget* Child : Panel->GetAllChildren())
		{
			ForWidgetAndChildren(Child, Predicate);
		}
	}
}

void UWidgetTree::ForEachWidget(TFunctionRef<void(UWidget*)> Predicate) const
{
	ForWidgetAndChildren(RootWidget, Predicate);
}

void UWidgetTree::GetAllWidgets(TArray<UWidget*>& Widgets) const
{
	ForEachWidget([&Widgets](UWidget* W) { Widgets.Add(W); });
}

void UWidgetTree::GetChildWidgets(UWidget* Parent, TArray<UWidget*>& Widgets)
{
	ForWidgetAndChildren(Parent, [&Widgets, Parent](UWidget* W) {
		if (W != Parent)
		{
			Widgets.Add(W);
		}
	});
}

UWidget* UWidgetTree::FindWidget(const FName& Name) const
{
	UWidget* Found = nullptr;
	ForEachWidget([&Found, &Name](UWidget* W) {
		if (!Found && W->GetFName() == Name)
		{
			Found = W;
		}
	});
	return Found;
}

bool UWidgetTree::RemoveWidget(UWidget* Widget)
{
	if (!Widget)
	{
		return false;
	}
	if (Widget == RootWidget)
	{
		RootWidget = nullptr;
		return true;
	}
	UPanelWidget* Parent = Widget->GetParent();
	return Parent && Parent->RemoveChild(Widget);
}
