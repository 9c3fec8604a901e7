/*
 * Shows a node's variable as text on a panel in the world and lets a user edit it there. OnGUIHit
 * records the pointer and OnPress loads the raw value into the text box, after which desktop users
 * type into a viewport copy of the widget while others click the panel through a pointer
 * component. Every text change goes through SendText to the server, addressed by VariableGUID and
 * node. The widget keeps the node's text in NewString apart from ShownText, which may carry
 * padding. An edit started by BeginDesktopEdit must end in UnfocusTextField, which gives the user
 * the former input mode and cursor back.
 */
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "GUI/VornicTextBoxWidget.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLanguageManager.h"
#include "System/VornicViewerGameState.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "UObject/UObjectGlobals.h"
#include "VornicNodePanelSurface.h"

namespace VornicVariableWriterGUIActorLocal
{
	const TCHAR* const WriterClassPath = TEXT("/Game/VornicGUI/VornicVariableWriterUI.VornicVariableWriterUI_C");

	// Used by the constructor and again by BeginPlay, so both look for the same page with the same
	// native class beside it.
	UClass* WriterClass()
	{
		static UClass* Found = nullptr;
		return VornicNodePanelSurface::FindPageClass(Found, WriterClassPath, UVornicVariableWriterWidget::StaticClass());
	}

	// The owner's pawn types on a keyboard (desktop character).
	bool IsDesktopUser(const AVornicGUIActor& Panel)
	{
		const AVornicController* Controller = Panel.GetOwningController().Get();
		return IsValid(Controller) && Cast<AVornicDesktopCharacter>(Controller->GetPawn()) != nullptr;
	}

	ETextJustify::Type ToJustify(ETextJustification::Type Justification)
	{
		switch (Justification)
		{
		case ETextJustification::Left:
			return ETextJustify::Left;
		case ETextJustification::Right:
			return ETextJustify::Right;
		// Centre is also the answer for values other than left and right.
		default:
			return ETextJustify::Center;
		}
	}
}

// The widget -----------------------------------------------------------------------------------------

void UVornicVariableWriterWidget::SetVariableWriterOwner(AVornicVariableWriterGUIActor* Panel)
{
	Owner = Panel;
}

void UVornicVariableWriterWidget::OnEditableChanged()
{
	// The value shows in the text box while editable, in the text block otherwise.
	if (VornicTextBox)
	{
		VornicTextBox->SetVisibility(NewIsEditable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (Text)
	{
		Text->SetVisibility(NewIsEditable ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicVariableWriterWidget::SetText(const FString& Value)
{
	if (VornicTextBox)
	{
		VornicTextBox->SetText(FText::FromString(Value));
	}
}

void UVornicVariableWriterWidget::NativeConstruct()
{
	Super::NativeConstruct();
	if (!VornicTextBox)
	{
		return;
	}
	// NativeConstruct can run more than once on the same widget, as
	// Clients_ShowVariableWriter_Implementation calls it on each show. The unique form keeps one
	// binding per event, so a keystroke is not sent twice.
	VornicTextBox->OnFocusLostEvent.AddUniqueDynamic(this, &UVornicVariableWriterWidget::OnDesktopFocusLost);
	VornicTextBox->OnFocusEvent.AddUniqueDynamic(this, &UVornicVariableWriterWidget::OnDesktopFocus);
	VornicTextBox->OnWritingDoneEvent.AddUniqueDynamic(this, &UVornicVariableWriterWidget::OnWritingDone);
	VornicTextBox->OnTextChangedEvent.AddUniqueDynamic(this, &UVornicVariableWriterWidget::OnTextChanged);
	VornicTextBox->OnTextCommittedEvent.AddUniqueDynamic(this, &UVornicVariableWriterWidget::OnTextCommitted);
}

// Sends the complete text, not the difference, to the server through the local player's RPC
// caller. If the panel, its node, the controller or the caller is not there, the text is dropped
// without a message.
void UVornicVariableWriterWidget::SendText(const FText& Value)
{
	const AVornicVariableWriterGUIActor* Panel = Owner.Get();
	AVornicVariableWriterNode* Node = Panel ? Cast<AVornicVariableWriterNode>(Panel->GetVariableWriterOwner()) : nullptr;
	if (!IsValid(Node))
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	UVornicGlobalRpcCaller* Caller = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (Caller)
	{
		Caller->Server_SetTextFieldValue(Value.ToString(), VariableGUID, Node);
	}
}

void UVornicVariableWriterWidget::OnTextChanged(const FText& NewText)
{
	SendText(NewText);
}

// The modifier itself is not used; the event only serves as a signal to send the text box's
// current content again.
void UVornicVariableWriterWidget::OnModifierICharInput(FString Modifier)
{
	(void)Modifier;
	if (VornicTextBox)
	{
		SendText(VornicTextBox->GetText());
	}
}

void UVornicVariableWriterWidget::OnTextCommitted()
{
	// Outside touch-screen mode, committing the text ends the edit. In touch-screen mode this
	// event leaves the edit open, and OnDesktopFocusLost follows the same rule.
	if (!FVornicHardwareManager::IsTouchScreenMode(true))
	{
		UnfocusTextField();
	}
}

void UVornicVariableWriterWidget::OnDesktopFocusLost()
{
	if (!FVornicHardwareManager::IsTouchScreenMode(true))
	{
		UnfocusTextField();
	}
}

void UVornicVariableWriterWidget::Set3DWidgetVisibility(bool Visible)
{
	AVornicVariableWriterGUIActor* Panel = Owner.Get();
	if (Panel && Panel->VariableWriterWidgetComponent)
	{
		Panel->VariableWriterWidgetComponent->SetVisibility(Visible);
	}
}

void UVornicVariableWriterWidget::FocusTextField(AVornicController* FocusedUser)
{
	if (!IsValid(FocusedUser))
	{
		return;
	}
	// An edit already under way keeps its user here; BeginDesktopEdit assigns its own controller
	// afterwards.
	if (!EditingUser.IsValid())
	{
		EditingUser = FocusedUser;
	}
	if (VornicTextBox && VornicTextBox->TextBox)
	{
		VornicTextBox->TextBox->SetUserFocus(FocusedUser);
	}
}

bool UVornicVariableWriterWidget::IsEditingOnDesktop() const
{
	return EditingUser.IsValid();
}

void UVornicVariableWriterWidget::UnfocusTextField()
{
	AVornicController* Controller = EditingUser.Get();
	// Cleared before the input mode and the viewport are touched. Removing the widget can make the
	// text box lose focus and lead back here, and that nested call then finds no user and leaves
	// the input mode alone.
	EditingUser.Reset();
	if (IsValid(Controller))
	{
		// The mode the edit started from, with the cursor as it was.
		if (InputModeBeforeEdit == TEXT("UIOnly"))
		{
			Controller->SetInputMode(FInputModeUIOnly());
		}
		else if (InputModeBeforeEdit == TEXT("GameAndUI"))
		{
			Controller->SetInputMode(FInputModeGameAndUI());
		}
		else
		{
			// Any saved name other than the two above ends in game-only input.
			Controller->SetInputMode(FInputModeGameOnly());
		}
		Controller->SetShowMouseCursor(bCursorBeforeEdit);
	}
	if (IsInViewport())
	{
		RemoveFromParent();
	}
}

void UVornicVariableWriterWidget::BeginDesktopEdit(AVornicController& Controller, bool bTouchScreen)
{
	// Saved only when no edit is running. A second press during an edit would otherwise store the
	// UI-only mode and hidden cursor set below, and ending the edit would leave the user without
	// game input.
	if (!EditingUser.IsValid())
	{
		InputModeBeforeEdit = Controller.GetCurrentInputModeName();
		bCursorBeforeEdit = Controller.ShouldShowMouseCursor();
	}
	Controller.SetInputMode(FInputModeUIOnly());
	Controller.SetShowMouseCursor(false);
	if (!IsInViewport())
	{
		// The widget has to be in the viewport before FocusTextField runs, because keyboard focus
		// needs a live Slate widget.
		AddToViewport(0);
	}
	if (!bTouchScreen)
	{
		// Off screen: only its keyboard focus matters, the user keeps seeing the panel in the world.
		SetPositionInViewport(FVector2D(-100000.0, 1.0), true);
	}
	FocusTextField(&Controller);
	EditingUser = &Controller;
	if (bTouchScreen)
	{
		// The user edits the copy on the screen; the layout brings the panel back.
		Set3DWidgetVisibility(false);
	}
}

void UVornicVariableWriterWidget::OnValueChanged()
{
	// Starts again from the plain value, which removes padding added by UpdateSize; call
	// UpdateSize after this when the texts should be padded to match.
	ShownText = NewString;
	if (Text)
	{
		Text->SetText(FText::FromString(ShownText));
	}
}

void UVornicVariableWriterWidget::OnColorChanged()
{
	ShownColor = NewColor;
	if (Text)
	{
		Text->SetColorAndOpacity(FSlateColor(ShownColor));
	}
}

void UVornicVariableWriterWidget::OnJustificationChanged()
{
	ShownJustification = NewJustification;
	if (Text)
	{
		Text->SetJustification(VornicVariableWriterGUIActorLocal::ToJustify(ShownJustification));
	}
}

void UVornicVariableWriterWidget::SetTextSizeBox(int32 Characters)
{
	// Twenty units per character plus twenty spare: 5 characters give 120, and 0 still gives 20.
	SizeBoxWidth = 20 * Characters + 20;
	if (TextSizeBox)
	{
		TextSizeBox->SetWidthOverride(static_cast<float>(SizeBoxWidth));
	}
}

void UVornicVariableWriterWidget::ApplyVerticalJustification(EVerticalAlignment Alignment)
{
	VerticalAlignment = Alignment;
	// The alignment belongs to the slot, so it takes effect only when the size box sits in an
	// overlay. The value is stored in either case.
	if (UOverlaySlot* Slot = TextSizeBox ? Cast<UOverlaySlot>(TextSizeBox->Slot) : nullptr)
	{
		Slot->SetVerticalAlignment(Alignment);
	}
}

void UVornicVariableWriterWidget::ApplyAdvancedWrapping(bool bAdvanced)
{
	// Advanced wrapping and the text block's own wrapping exclude each other, hence the inverted
	// flag.
	bAutoWrap = !bAdvanced;
	if (Text)
	{
		Text->SetAutoWrapText(bAutoWrap);
	}
}

// Adds twice Padding in spaces, placed so that the text keeps to its side. For "ab" with a padding
// of 3, left gives "ab" and six spaces, right gives six spaces and "ab", and centre puts three on
// each side; all three are 8 characters long. Other justifications return the text unchanged.
FString UVornicVariableWriterWidget::JustificationAutoSizer(FString InText, int32 Padding, ETextJustification::Type Justification)
{
	// A negative padding counts as zero, so ChrN is not asked for a negative length.
	const int32 Count = FMath::Max(0, Padding);
	switch (Justification)
	{
	case ETextJustification::Left:
		return InText + FString::ChrN(2 * Count, TEXT(' '));
	case ETextJustification::Right:
		return FString::ChrN(2 * Count, TEXT(' ')) + InText;
	case ETextJustification::Center:
		return FString::ChrN(Count, TEXT(' ')) + InText + FString::ChrN(Count, TEXT(' '));
	default:
		return InText;
	}
}

// Pads this widget's text according to the longest text among the given writers. It measures
// NewString rather than ShownText, so padding from earlier calls does not count and repeated calls
// do not make the text grow.
void UVornicVariableWriterWidget::UpdateSize(const TArray<AVornicVariableWriterNode*>& Writers)
{
	int32 Longest = 0;
	for (const AVornicVariableWriterNode* Writer : Writers)
	{
		if (!IsValid(Writer))
		{
			continue;
		}
		if (!Writer->bHasGroups)
		{
			// One valid writer without groups stops the whole update. Only the local Longest has
			// changed so far, so the shown text stays as it was.
			return;
		}
		const AVornicVariableWriterGUIActor* Panel = Writer->VariableWriterGUIActor;
		const UVornicVariableWriterWidget* Widget = IsValid(Panel) ? Panel->GetVariableWriterWidget() : nullptr;
		if (Widget)
		{
			Longest = FMath::Max(Longest, Widget->NewString.Len());
		}
	}
	// Each call starts from the node's own text: the padding goes into the shown text only.
	const int32 Padding = FMath::Abs(Longest - NewString.Len());
	ShownText = JustificationAutoSizer(NewString, Padding, NewJustification);
	PreviousPadding = Padding;
	if (Text)
	{
		Text->SetText(FText::FromString(ShownText));
	}
}

// The actor ------------------------------------------------------------------------------------------

AVornicVariableWriterGUIActor::AVornicVariableWriterGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// Not replicated: every machine's node spawns its own panel, and a listen host's panel that
	// replicated would stand as a second one on each client's node.
	bReplicates = false;
	VariableWriterWidgetComponent = VornicNodePanelSurface::MakeRootSurface(*this, TEXT("VariableWriterWidget"), VornicVariableWriterGUIActorLocal::WriterClass());
}

void AVornicVariableWriterGUIActor::BeginPlay()
{
	Super::BeginPlay();
	// A dedicated server draws no widgets, so the page is not set up there.
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	// Second chance for the page class if the component got none in the constructor. InitWidget
	// then creates the page at once, because the lookup below needs it.
	if (VariableWriterWidgetComponent && !VariableWriterWidgetComponent->GetWidgetClass())
	{
		UClass* PageClass = VornicVariableWriterGUIActorLocal::WriterClass();
		if (!PageClass)
		{
			return;
		}
		VariableWriterWidgetComponent->SetWidgetClass(PageClass);
		VariableWriterWidgetComponent->InitWidget();
	}
	VariableWriterWidget = GetVariableWriterWidget();
	if (!VariableWriterWidget)
	{
		return;
	}
	// The widget needs its panel before any text is entered, since SendText finds the node through
	// it.
	VariableWriterWidget->SetVariableWriterOwner(this);
	VariableWriterWidget->OnEditableChanged();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::MaskedSRGB, VariableWriterWidgetComponent);
}

void AVornicVariableWriterGUIActor::EndPlay(const EEndPlayReason::Type Reason)
{
	// A panel destroyed during an edit would otherwise leave its user in UI-only input without a
	// cursor, and the copy in the viewport.
	if (VariableWriterWidget && VariableWriterWidget->IsEditingOnDesktop())
	{
		VariableWriterWidget->UnfocusTextField();
	}
	Super::EndPlay(Reason);
}

UVornicVariableWriterWidget* AVornicVariableWriterGUIActor::GetVariableWriterWidget() const
{
	// The widget stored by BeginPlay comes first; before that, the component is asked, so callers
	// can use this early but must expect null.
	if (VariableWriterWidget)
	{
		return VariableWriterWidget;
	}
	return VariableWriterWidgetComponent ? Cast<UVornicVariableWriterWidget>(VariableWriterWidgetComponent->GetUserWidgetObject()) : nullptr;
}

void AVornicVariableWriterGUIActor::SetVariableWriterOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
}

AVornicTransformNode* AVornicVariableWriterGUIActor::GetVariableWriterOwner() const
{
	return OwnerNode.Get();
}

void AVornicVariableWriterGUIActor::SetIsEditable(bool bEditable)
{
	bIsEditable = bEditable;
	if (UVornicVariableWriterWidget* Widget = GetVariableWriterWidget())
	{
		Widget->NewIsEditable = bEditable;
		// The flag alone changes nothing on screen; this call swaps the text box and the text
		// block.
		Widget->OnEditableChanged();
	}
}

void AVornicVariableWriterGUIActor::Clients_ShowVariableWriter_Implementation(bool bShow)
{
	bShown = bShow;
	UVornicVariableWriterWidget* Widget = GetVariableWriterWidget();
	if (bShow)
	{
		ActivateGUI();
		if (Widget)
		{
			Widget->NativeConstruct();
			Widget->SetVisibility(ESlateVisibility::Visible);
		}
	}
	else
	{
		DeactivateGUI();
		if (Widget)
		{
			if (Widget->IsEditingOnDesktop())
			{
				// The edit is closed before NativeDestruct, while the widget can still restore the
				// user's input mode.
				Widget->UnfocusTextField();
			}
			Widget->NativeDestruct();
		}
	}
	// Hiding leaves the page's visibility to the node, which shows and hides it with its own.
	if (bShow && VariableWriterWidgetComponent)
	{
		VariableWriterWidgetComponent->SetVisibility(true);
	}
}

// Pointer --------------------------------------------------------------------------------------------

bool AVornicVariableWriterGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	// A panel that is not editable records no pointer and reports no hit. OnPress and OnRelease
	// rely on this record to know that the pointer is on this panel.
	return bIsEditable && TakeWidgetHit(Hit, VariableWriterWidgetComponent, InteractionID);
}

void AVornicVariableWriterGUIActor::EndGUIHit(int32 InteractionID)
{
	if (bIsEditable)
	{
		EndRecordedPointer(InteractionID);
	}
}

// Starts an edit, but only on an editable panel with a visible node, a recorded hit on this
// component and an owner with both controller and character. The value is loaded before the text
// box gets focus, so the user starts from the node's current value.
void AVornicVariableWriterGUIActor::OnPress(int32 InteractionID)
{
	AVornicVariableWriterNode* Node = Cast<AVornicVariableWriterNode>(OwnerNode.Get());
	AVornicController* Controller = GetOwningController().Get();
	if (!bIsEditable || !IsValid(Node) || !Node->IsVisible(false) || GetRecordedPointerHit(InteractionID) != VariableWriterWidgetComponent
		|| !IsValid(Controller) || !GetOwningCharacter())
	{
		return;
	}
	// The raw value is edited, not the text shown with its prefix and suffix.
	FString Value = Node->RepVariableWriterProperties.VariableValue;
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (IsValid(GameState) && GameState->LanguageManagerInstance)
	{
		// The value passes through the language manager when there is one, so the text box opens
		// with the translated text.
		Value = GameState->LanguageManagerInstance->Translate(Value);
	}
	UVornicVariableWriterWidget* Widget = GetVariableWriterWidget();
	if (Widget)
	{
		Widget->SetText(Value);
	}
	if (VornicVariableWriterGUIActorLocal::IsDesktopUser(*this))
	{
		// A desktop user types on the keyboard into the widget's viewport copy.
		if (Widget)
		{
			Widget->BeginDesktopEdit(*Controller, FVornicHardwareManager::IsTouchScreenMode(true));
		}
		// Desktop users leave here, without a pointer press on the component; OnRelease skips them
		// for the same reason.
		return;
	}
	PressRecordedPointer(InteractionID, true, VariableWriterWidgetComponent);
}

void AVornicVariableWriterGUIActor::OnRelease(int32 InteractionID)
{
	if (GetRecordedPointerHit(InteractionID) != VariableWriterWidgetComponent)
	{
		return;
	}
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	// Desktop editing already has its focus from BeginDesktopEdit, and no pointer press was made
	// that would need closing.
	if (!Pointer || VornicVariableWriterGUIActorLocal::IsDesktopUser(*this))
	{
		return;
	}
	// Closes the press and clicks once more, so that the text field under the pointer takes the focus.
	Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	Pointer->PressPointerKey(EKeys::LeftMouseButton);
	Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
}
