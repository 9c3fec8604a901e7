#include "GUI/SceneUI/VornicSceneUIHomePrompt.h"

#include "Components/AlignedPanelSlot.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "System/VornicRIZiziriGlobals.h"

namespace
{
	// The portal's dark backdrop, card fill, text and accent colours.
	const FLinearColor BgDeep(0.02f, 0.03f, 0.05f, 0.55f);
	const FLinearColor Surface2(0.11f, 0.12f, 0.15f, 1.0f);
	const FLinearColor Text1(0.95f, 0.96f, 0.98f, 1.0f);
	const FLinearColor Primary(0.16f, 0.55f, 1.0f, 1.0f);
	const FLinearColor Outlined(0.0f, 0.0f, 0.0f, 0.0f);

	void Align(UPanelSlot* Slot, EHorizontalAlignment Horizontal, EVerticalAlignment Vertical, const FMargin& Padding = FMargin(0.0f))
	{
		if (UAlignedPanelSlot* Aligned = Cast<UAlignedPanelSlot>(Slot))
		{
			Aligned->SetHorizontalAlignment(Horizontal);
			Aligned->SetVerticalAlignment(Vertical);
			Aligned->SetPadding(Padding);
		}
	}

	void StyleLabel(UTextBlock* Label, float Size)
	{
		FSlateFontInfo Font = Label->GetFont();
		Font.Size = Size;
		Label->SetFont(Font);
		Label->SetColorAndOpacity(FSlateColor(Text1));
	}
}

void UVornicSceneUIHomePrompt::BuildLayout()
{
	UOverlay* Root = MakeWidget<UOverlay>(TEXT("PromptRoot"));
	UBorder* Backdrop = MakeWidget<UBorder>(TEXT("PromptBackdrop"));
	UBorder* Card = MakeWidget<UBorder>(TEXT("PromptCard"));
	UVerticalBox* Column = MakeWidget<UVerticalBox>(TEXT("PromptColumn"));
	UHorizontalBox* Buttons = MakeWidget<UHorizontalBox>(TEXT("PromptButtons"));
	QuestionText = MakeWidget<UTextBlock>(TEXT("PromptQuestion"));
	UTextBlock* HomeLabel = nullptr;
	UTextBlock* CancelLabel = nullptr;
	HomeButton = MakeTextButton(TEXT("HomeButton"), VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), HomeLabel);
	CancelButton = MakeTextButton(TEXT("CancelButton"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), CancelLabel);
	if (!Root || !Backdrop || !Card || !Column || !Buttons || !QuestionText || !HomeButton || !CancelButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;

	Backdrop->SetBrushColor(BgDeep);
	Align(Root->AddChild(Backdrop), HAlign_Fill, VAlign_Fill);

	Card->SetBrushColor(Surface2);
	Card->SetPadding(FMargin(40.0f, 32.0f, 40.0f, 34.0f));
	Align(Root->AddChild(Card), HAlign_Center, VAlign_Center);
	Card->AddChild(Column);

	QuestionText->SetText(FText::FromString(VornicNewPortalLoc(TEXT("BackHomeConfirm"), TEXT("Are You Sure You Want To Return To Main Menu ?"))));
	StyleLabel(QuestionText, 20.0f);
	QuestionText->SetJustification(ETextJustify::Center);
	Align(Column->AddChild(QuestionText), HAlign_Center, VAlign_Fill, FMargin(0.0f, 0.0f, 0.0f, 26.0f));
	Align(Column->AddChild(Buttons), HAlign_Center, VAlign_Fill);

	const FMargin ButtonPadding(30.0f, 12.0f, 30.0f, 12.0f);
	for (UTextBlock* Label : {HomeLabel, CancelLabel})
	{
		if (Label)
		{
			StyleLabel(Label, 14.0f);
			Align(Label->Slot, HAlign_Center, VAlign_Center, ButtonPadding);
		}
	}
	HomeButton->SetBackgroundColor(Primary);
	CancelButton->SetBackgroundColor(Outlined);
	Align(Buttons->AddChild(HomeButton), HAlign_Fill, VAlign_Fill, FMargin(0.0f, 0.0f, 14.0f, 0.0f));
	Align(Buttons->AddChild(CancelButton), HAlign_Fill, VAlign_Fill);

	// Bound to the prompt itself: a click after it is gone raises nothing.
	HomeButton->OnClicked.AddDynamic(this, &UVornicSceneUIHomePrompt::HandleHomeClicked);
	CancelButton->OnClicked.AddDynamic(this, &UVornicSceneUIHomePrompt::HandleCancelClicked);
}

void UVornicSceneUIHomePrompt::HandleHomeClicked()
{
	OnHomeConfirmed.Broadcast();
}

void UVornicSceneUIHomePrompt::HandleCancelClicked()
{
	OnHomeCanceled.Broadcast();
}
