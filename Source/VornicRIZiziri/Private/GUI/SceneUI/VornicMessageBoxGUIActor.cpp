/*
 * Shows a replicated message box as a widget in the 3D scene, above the node it belongs to and
 * turned towards the viewer. The actor keeps title, text and visibility in RepProperties, and
 * ShowMessageBox applies them to the widget with an animation. A click on the title or body closes
 * the box through the server, so that it closes for the other users as well. Pointer input starts
 * with OnGUIHit, which records the hit for an interaction ID; OnPress, OnRelease and EndGUIHit act
 * only on an ID recorded there.
 */
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"

#include "Animation/WidgetAnimation.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/World.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicLanguageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicMessageBoxGUIActorLocal
{
	const TCHAR* const MessageBoxClassPath = TEXT("/Game/VornicGUI/VornicMessageBoxUI.VornicMessageBoxUI_C");
	const FLinearColor HoverColor(0.05f, 0.05f, 0.05f, 1.f);

	UClass* MessageBoxClass()
	{
		static UClass* Found = nullptr;
		// The class is loaded once and then reused. A failed load leaves the pointer null, so the
		// next call tries again.
		if (Found == nullptr)
		{
			Found = LoadClass<UVornicMessageBoxWidget>(nullptr, MessageBoxClassPath);
		}
		return Found;
	}

	// The server changes the state directly, while a client has to ask it to. If the client has no
	// valid controller or relay, nothing happens and the box stays open.
	void CloseForEverybody(AVornicMessageBoxGUIActor* Actor)
	{
		if (!IsValid(Actor))
		{
			return;
		}
		if (Actor->HasAuthority())
		{
			// The property carries the closed state to clients that join later, and the call below
			// tells those already connected to play the hiding animation.
			Actor->RepProperties.bShow = false;
			Actor->Clients_ShowMessageBox(false);
			return;
		}
		// A client may call server functions only through an actor its own connection owns, so the
		// request goes through the player's controller and not through the message box.
		const AVornicController* Owner = Actor->GetOwningController().Get();
		if (UVornicGlobalRpcCaller* Relay = IsValid(Owner) ? Owner->GetGlobalRpcCaller() : nullptr)
		{
			Relay->Server_ShowMessageBox(Actor, false);
		}
	}
}

// The widget -----------------------------------------------------------------------------------------

void UVornicMessageBoxWidget::NativeOnInitialized()
{
	// Bindings belong here because this runs once per widget. NativeConstruct runs again each time
	// ShowMessageBox opens the box and would bind the same handlers twice.
	Super::NativeOnInitialized();
	// The layout's buttons and animation end are bound here rather than in the layout.
	if (TitleButton)
	{
		TitleButton->OnClicked.AddDynamic(this, &UVornicMessageBoxWidget::OnTitleClicked);
	}
	if (BodyButton)
	{
		BodyButton->OnClicked.AddDynamic(this, &UVornicMessageBoxWidget::OnBodyClicked);
	}
	if (ShowHideAnimation)
	{
		FWidgetAnimationDynamicEvent End;
		// The function is looked up by name at run time, so renaming OnShowHideAnimationEnd means
		// changing this text too.
		End.BindUFunction(this, TEXT("OnShowHideAnimationEnd"));
		ShowHideAnimation->BindToAnimationFinished(this, End);
	}
}

void UVornicMessageBoxWidget::NativeConstruct()
{
	Super::NativeConstruct();
	SetRestColors();
}

void UVornicMessageBoxWidget::SetTitle(const FString& InTitle)
{
	Title = InTitle;
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(InTitle));
	}
}

void UVornicMessageBoxWidget::SetText(const FString& InText)
{
	Text = InText;
	if (BodyText)
	{
		BodyText->SetText(FText::FromString(InText));
	}
	if (BodyButton)
	{
		// A box with only a title takes no space for its body and offers no body to click.
		BodyButton->SetVisibility(InText.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void UVornicMessageBoxWidget::SetRestColors()
{
	// At rest the title strip is black and the body dark grey. The body grey equals HoverColor, so
	// hovering visibly changes only the title strip.
	TitleBackColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
	TextBackColor = FLinearColor(0.05f, 0.05f, 0.05f, 1.f);
	if (TitleBackground)
	{
		TitleBackground->SetBrushColor(TitleBackColor);
	}
	if (TextBackground)
	{
		TextBackground->SetBrushColor(TextBackColor);
	}
}

void UVornicMessageBoxWidget::SetHoverColors()
{
	TitleBackColor = VornicMessageBoxGUIActorLocal::HoverColor;
	TextBackColor = VornicMessageBoxGUIActorLocal::HoverColor;
	if (TitleBackground)
	{
		TitleBackground->SetBrushColor(TitleBackColor);
	}
	if (TextBackground)
	{
		TextBackground->SetBrushColor(TextBackColor);
	}
}

void UVornicMessageBoxWidget::OnTitleClicked()
{
	VornicMessageBoxGUIActorLocal::CloseForEverybody(MessageBoxActor.Get());
}

void UVornicMessageBoxWidget::OnBodyClicked()
{
	VornicMessageBoxGUIActorLocal::CloseForEverybody(MessageBoxActor.Get());
}

void UVornicMessageBoxWidget::OnShowHideAnimationEnd()
{
	AVornicMessageBoxGUIActor* Actor = MessageBoxActor.Get();
	// The end event fires after the forward and the reverse run alike. ShowHideState is 1 only
	// while hiding, so the end of an opening animation, or of a hiding that was overtaken by a new
	// show, does not make the box disappear.
	if (ShowHideState != 1 || !IsValid(Actor))
	{
		return;
	}
	SetVisibility(ESlateVisibility::Collapsed);
	if (UWidgetComponent* Component = Actor->GetMessageBoxWidgetComponent())
	{
		Component->SetVisibility(false, true);
	}
}

// The actor ------------------------------------------------------------------------------------------

AVornicMessageBoxGUIActor::AVornicMessageBoxGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bOwnedByLocalPlayer = true;
	bBlocksMovement = true;
	MessageBoxWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("MessageBoxWidget"));
	SetRootComponent(MessageBoxWidgetComponent);
	MessageBoxWidgetComponent->SetWidgetClass(VornicMessageBoxGUIActorLocal::MessageBoxClass());
	MessageBoxWidgetComponent->SetRelativeLocation(FVector::ZeroVector);
	// One widget pixel is one world unit at scale 1, so 1024 pixels at 0.1 give a panel 102.4
	// units wide before BeginPlay applies the document's scale.
	MessageBoxWidgetComponent->SetRelativeScale3D(FVector(0.1, 0.1, 0.1));
	// Absolute transforms keep the panel in place, upright and at its own size even if the actor
	// gets attached to something that moves, turns or scales.
	MessageBoxWidgetComponent->SetUsingAbsoluteLocation(true);
	MessageBoxWidgetComponent->SetUsingAbsoluteRotation(true);
	MessageBoxWidgetComponent->SetUsingAbsoluteScale(true);
	MessageBoxWidgetComponent->SetTwoSided(true);
	MessageBoxWidgetComponent->SetDrawSize(FVector2D(1024.0, 1024.0));
	MessageBoxWidgetComponent->SetCastShadow(false);
	MessageBoxWidgetComponent->SetVisibility(false, true);
	// Pointer traces need to hit the panel, but it must not take part in physics.
	MessageBoxWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	MessageBoxWidgetComponent->SetIsReplicated(true);
}

void AVornicMessageBoxGUIActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicMessageBoxGUIActor, RepProperties);
}

void AVornicMessageBoxGUIActor::BeginPlay()
{
	// The base registers the panel with the scene manager.
	Super::BeginPlay();
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	float Scale = GameState ? GameState->DocumentRenderInfo.MessageBoxesScale : 1.f;
	// A scale that is not a positive number would make the box vanish or explode: 1 instead.
	if (!FMath::IsFinite(Scale) || Scale <= 0.f)
	{
		Scale = 1.f;
	}
	// The scale multiplies the component's own 0.1 instead of replacing it: a MessageBoxesScale of
	// 2 gives 0.2, a panel 204.8 units wide.
	const FVector Base = GetRootComponent() ? GetRootComponent()->GetRelativeScale3D() : FVector(1.0, 1.0, 1.0);
	SetActorScale3D(Base * Scale);
	ActivateGUI();
	if (UVornicMessageBoxWidget* Widget = GetMessageBoxWidget())
	{
		// The widget reaches its actor through MessageBoxActor. Without a valid actor there,
		// clicks and the end of the hiding animation do nothing.
		Widget->SetMessageBoxOwner(this);
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, MessageBoxWidgetComponent);
}

void AVornicMessageBoxGUIActor::PostNetInit()
{
	Super::PostNetInit();
	// A box that arrives closed is hidden at once, without playing the hiding animation. One that
	// arrives open is shown by the OnRep call below, which also fills in the texts.
	if (!RepProperties.bShow)
	{
		MessageBoxWidgetComponent->SetVisibility(false, true);
		if (UVornicMessageBoxWidget* Widget = GetMessageBoxWidget())
		{
			Widget->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	OnRep_MessageBoxProperties();
}

void AVornicMessageBoxGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateMessageBoxWithView();
}

// Creates the widget on first need, so callers need not care whether the component has set it up
// yet. The result is null when the widget class did not load or is of another type, and callers
// must check for that.
UVornicMessageBoxWidget* AVornicMessageBoxGUIActor::GetMessageBoxWidget()
{
	if (IsValid(MessageBoxWidget))
	{
		return MessageBoxWidget;
	}
	if (MessageBoxWidgetComponent && !MessageBoxWidgetComponent->GetUserWidgetObject())
	{
		MessageBoxWidgetComponent->InitWidget();
	}
	MessageBoxWidget = MessageBoxWidgetComponent ? Cast<UVornicMessageBoxWidget>(MessageBoxWidgetComponent->GetUserWidgetObject()) : nullptr;
	return MessageBoxWidget;
}

AVornicTransformNode* AVornicMessageBoxGUIActor::GetMessageBoxOwner() const
{
	return MessageBoxOwner.Get();
}

// Places the box above the node. Its centre lies 0.75 of its own half-height over the node's top:
// with a node centre at height 100, a half-height of 50 and a panel half-height of 40, it ends up
// at 100 + 50 + 30 = 180. A null node clears the owner and leaves the box where it is. The
// position is worked out once, so a node that moves later needs another call.
void AVornicMessageBoxGUIActor::SetMessageBoxOwner(AVornicTransformNode* Node)
{
	MessageBoxOwner = Node;
	if (!IsValid(Node))
	{
		return;
	}
	const FBox NodeBox = Node->GetOverallBoundingBox();
	// A node without valid bounds is treated as a point at its actor location.
	const FVector Centre = NodeBox.IsValid ? NodeBox.GetCenter() : Node->GetActorLocation();
	const double HalfHeight = NodeBox.IsValid ? NodeBox.GetExtent().Z : 0.0;
	FVector Origin;
	FVector Extent;
	GetActorBounds(false, Origin, Extent, false);
	MessageBoxWidgetComponent->SetWorldLocation(Centre + FVector::UpVector * (HalfHeight + 0.75 * Extent.Z));
}

void AVornicMessageBoxGUIActor::UpdateMessageBoxWithView()
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector ViewLocation;
	FRotator ViewRotation;
	Character->GetView(ViewLocation, ViewRotation);
	FVector Direction = ViewLocation - MessageBoxWidgetComponent->GetComponentLocation();
	// With the viewer practically inside the panel there is no direction to normalise; the zero
	// vector then gives a zero rotation.
	Direction = Direction.SizeSquared() < 1e-8 ? FVector::ZeroVector : Direction.GetSafeNormal();
	// The front of a widget component looks along its X axis, so that axis is pointed at the
	// viewer. A viewer straight along +Y from the box gives a yaw of 90 degrees.
	FRotator Facing = Direction.Rotation();
	Facing.Roll = 0.0;
	MessageBoxWidgetComponent->SetWorldRotation(Facing);
}

FString AVornicMessageBoxGUIActor::Translated(const FString& Source) const
{
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	// Without a game state or language manager the text is shown untranslated.
	return GameState && GameState->LanguageManagerInstance ? GameState->LanguageManagerInstance->Translate(Source) : Source;
}

void AVornicMessageBoxGUIActor::ShowMessageBox(bool bShow)
{
	UVornicMessageBoxWidget* Widget = GetMessageBoxWidget();
	if (!Widget)
	{
		return;
	}
	if (bShow)
	{
		// Turned before it becomes visible, so the first frame does not show the box at an old
		// angle.
		UpdateMessageBoxWithView();
		// Called directly to put back the resting colours, which a hover may have changed before
		// the box was last closed.
		Widget->NativeConstruct();
		Widget->SetTitle(Translated(RepProperties.Title));
		Widget->SetText(Translated(RepProperties.Text));
		Widget->SetVisibility(ESlateVisibility::Visible);
		if (Widget->BodyButton)
		{
			// This decides by the untranslated text and overrides the choice made in SetText, so a
			// body whose translation comes back empty still keeps its button.
			Widget->BodyButton->SetVisibility(RepProperties.Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
		}
		// Both the widget and its component have to be made visible again, because the end of the
		// hiding animation switches off both.
		MessageBoxWidgetComponent->SetVisibility(true, true);
		if (Widget->ShowHideAnimation)
		{
			Widget->PlayAnimation(Widget->ShowHideAnimation, 0.f, 1, EUMGSequencePlayMode::Forward, 1.f);
		}
		Widget->ShowHideState = 0;
		bMessageBoxShown = true;
		return;
	}
	// Has to be set before the animation ends, and before the direct call below, since
	// OnShowHideAnimationEnd ignores any other state.
	Widget->ShowHideState = 1;
	// Already false while the box is still fading out: the flag holds the last requested state,
	// not what is on screen.
	bMessageBoxShown = false;
	if (Widget->ShowHideAnimation)
	{
		Widget->PlayAnimation(Widget->ShowHideAnimation, 0.f, 1, EUMGSequencePlayMode::Reverse, 1.f);
	}
	else
	{
		// Nothing to play: the hiding ends at once.
		Widget->OnShowHideAnimationEnd();
	}
}

void AVornicMessageBoxGUIActor::Clients_ShowMessageBox_Implementation(bool bShow)
{
	ShowMessageBox(bShow);
}

void AVornicMessageBoxGUIActor::OnRep_MessageBoxProperties()
{
	UVornicMessageBoxWidget* Widget = GetMessageBoxWidget();
	if (!Widget)
	{
		return;
	}
	// The call from the server may have changed the box before the property arrives. Comparing
	// with bMessageBoxShown keeps the animation from playing a second time.
	if (RepProperties.bShow != bMessageBoxShown)
	{
		ShowMessageBox(RepProperties.bShow);
	}
	// Compared and set translated, so that a replicated update keeps the scene's language.
	const FString TitleShown = Translated(RepProperties.Title);
	// ShowMessageBox has already set both texts when it opened the box, so these comparisons
	// matter when the text changes while the visibility stays the same.
	if (!Widget->Title.Equals(TitleShown, ESearchCase::IgnoreCase))
	{
		Widget->SetTitle(TitleShown);
	}
	const FString TextShown = Translated(RepProperties.Text);
	if (!Widget->Text.Equals(TextShown, ESearchCase::IgnoreCase))
	{
		Widget->SetText(TextShown);
	}
}

// Pointer --------------------------------------------------------------------------------------------

bool AVornicMessageBoxGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (Hit.GetComponent() != MessageBoxWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, MessageBoxWidgetComponent, Path);
	if (UVornicMessageBoxWidget* Widget = GetMessageBoxWidget())
	{
		Widget->SetHoverColors();
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	// Any content counts, only the bare window behind it does not.
	const bool bOnContent = IsValidHitOnWidget(Path);
	if (!bOnContent || !Character)
	{
		return false;
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
	{
		// The interaction component is given this hit as its pointer position, so a later press
		// lands on the widget under the pointer.
		Interaction->SetCustomHitResult(Hit);
	}
	// Adding under the same ID replaces the earlier entry, so repeated hits during a hover leave
	// just one record per pointer.
	HitComponents.Add(InteractionID, Hit.GetComponent());
	return true;
}

void AVornicMessageBoxGUIActor::OnPress(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (Recorded && Recorded->Get() == MessageBoxWidgetComponent && Character)
	{
		if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
		{
			// Whatever device the user points with, the widget receives a left mouse button, which
			// is what UMG buttons react to.
			Interaction->PressPointerKey(EKeys::LeftMouseButton);
		}
	}
}

void AVornicMessageBoxGUIActor::OnRelease(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (Recorded && Recorded->Get() == MessageBoxWidgetComponent && Character)
	{
		if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
		{
			// With default settings a UMG button reports its click on release, so this is the step
			// that leads to OnTitleClicked or OnBodyClicked.
			Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
		}
	}
}

void AVornicMessageBoxGUIActor::EndGUIHit(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	if (!Recorded)
	{
		return;
	}
	if (Recorded->Get() == MessageBoxWidgetComponent)
	{
		if (UVornicMessageBoxWidget* Widget = GetMessageBoxWidget())
		{
			Widget->SetRestColors();
		}
		if (IVornicCharacterInterface* Character = GetOwningCharacter())
		{
			if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(InteractionID))
			{
				// An empty hit takes the pointer off the widget; otherwise the button would go on
				// believing it is hovered.
				Interaction->SetCustomHitResult(FHitResult());
			}
		}
	}
	// The entry is removed last because Recorded points into the map and is no longer valid
	// afterwards.
	HitComponents.Remove(InteractionID);
}
