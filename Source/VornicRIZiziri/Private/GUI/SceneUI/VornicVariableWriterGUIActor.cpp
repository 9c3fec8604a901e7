#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "UObject/UObjectGlobals.h"

namespace VornicVariableWriterGUIActorLocal
{
	const TCHAR* const WriterClassPath = TEXT("/Game/VornicGUI/VornicVariableWriterUI.VornicVariableWriterUI_C");

	UClass* WriterClass()
	{
		// Looked up again until the layout is found (the content may not be registered yet).
		static UClass* Found = nullptr;
		if (!Found)
		{
			Found = LoadClass<UVornicVariableWriterWidget>(nullptr, WriterClassPath, nullptr, LOAD_NoWarn);
		}
		return Found;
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

void UVornicVariableWriterWidget::OnValueChanged()
{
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
	SizeBoxWidth = 20 * Characters + 20;
	if (TextSizeBox)
	{
		TextSizeBox->SetWidthOverride(static_cast<float>(SizeBoxWidth));
	}
}

void UVornicVariableWriterWidget::ApplyVerticalJustification(EVerticalAlignment Alignment)
{
	VerticalAlignment = Alignment;
	if (UOverlaySlot* Slot = TextSizeBox ? Cast<UOverlaySlot>(TextSizeBox->Slot) : nullptr)
	{
		Slot->SetVerticalAlignment(Alignment);
	}
}

void UVornicVariableWriterWidget::ApplyAdvancedWrapping(bool bAdvanced)
{
	bAutoWrap = !bAdvanced;
	if (Text)
	{
		Text->SetAutoWrapText(bAutoWrap);
	}
}

void UVornicVariableWriterWidget::UpdateSize(const TArray<AVornicVariableWriterNode*>& Writers)
{
	int32 Longest = 0;
	for (const AVornicVariableWriterNode* Writer : Writers)
	{
		if (!IsValid(Writer) || !Writer->bHasGroups)
		{
			return;
		}
		const AVornicVariableWriterGUIActor* Panel = Writer->VariableWriterGUIActor;
		const UVornicVariableWriterWidget* Widget = IsValid(Panel) ? Panel->GetVariableWriterWidget() : nullptr;
		if (Widget)
		{
			Longest = FMath::Max(Longest, Widget->ShownText.Len());
		}
	}
	ShownText = AVornicVariableWriterNode::PadToLength(ShownText, Longest, ShownJustification);
	if (Text)
	{
		Text->SetText(FText::FromString(ShownText));
	}
}

// The actor ------------------------------------------------------------------------------------------

AVornicVariableWriterGUIActor::AVornicVariableWriterGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// Every machine's node spawns its own panel.
	bReplicates = false;
	// The node places the panel through its root and sizes the page below it.
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	VariableWriterWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("VariableWriterWidget"));
	VariableWriterWidgetComponent->SetupAttachment(GetRootComponent());
	VariableWriterWidgetComponent->SetMobility(EComponentMobility::Movable);
	VariableWriterWidgetComponent->SetTwoSided(true);
	VariableWriterWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	VariableWriterWidgetComponent->SetWidgetClass(VornicVariableWriterGUIActorLocal::WriterClass());
}

void AVornicVariableWriterGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	VariableWriterWidget = GetVariableWriterWidget();
	if (!VariableWriterWidget)
	{
		return;
	}
	VariableWriterWidget->SetVariableWriterOwner(this);
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::MaskedSRGB, VariableWriterWidgetComponent);
}

UVornicVariableWriterWidget* AVornicVariableWriterGUIActor::GetVariableWriterWidget() const
{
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
			Widget->NativeDestruct();
		}
	}
	// The node shows and hides the panel's root with its own visibility; the page follows it.
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(bShow, true);
	}
}

// Pointer --------------------------------------------------------------------------------------------

bool AVornicVariableWriterGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	return bIsEditable && TakeWidgetHit(Hit, VariableWriterWidgetComponent, InteractionID);
}

void AVornicVariableWriterGUIActor::EndGUIHit(int32 InteractionID)
{
	if (bIsEditable)
	{
		EndRecordedPointer(InteractionID);
	}
}

void AVornicVariableWriterGUIActor::OnPress(int32 InteractionID)
{
	const AVornicVariableWriterNode* Node = Cast<AVornicVariableWriterNode>(OwnerNode.Get());
	if (!bIsEditable || !IsValid(Node) || !Node->IsVisible(false) || GetRecordedPointerHit(InteractionID) != VariableWriterWidgetComponent)
	{
		return;
	}
	if (UVornicVariableWriterWidget* Widget = GetVariableWriterWidget())
	{
		Widget->OnValueChanged();
	}
	if (VornicVariableWriterGUIActorLocal::IsDesktopUser(*this))
	{
		// A desktop user types on the keyboard.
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
	if (!Pointer || VornicVariableWriterGUIActorLocal::IsDesktopUser(*this))
	{
		return;
	}
	// Closes the press and clicks once more, so that the text field under the pointer takes the focus.
	Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	Pointer->PressPointerKey(EKeys::LeftMouseButton);
	Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
}
