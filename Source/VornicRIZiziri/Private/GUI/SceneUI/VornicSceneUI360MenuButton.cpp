#include "GUI/SceneUI/VornicSceneUI360MenuButton.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "System/VornicRIZiziriGlobals.h"

void UVornicSceneUI360MenuButton::BuildLayout()
{
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UCanvasPanel* Canvas = MakeWidget<UCanvasPanel>(TEXT("MenuButtonCanvas"));
	UBorder* Card = MakeWidget<UBorder>(TEXT("MenuButtonCard"));
	USizeBox* Size = MakeWidget<USizeBox>(TEXT("MenuButtonSize"));
	UTextBlock* Glyph = nullptr;
	MenuButton = MakeTextButton(TEXT("MenuButton"), TEXT("menu"), Glyph);
	if (!Canvas || !Card || !Size || !MenuButton)
	{
		return;
	}
	WidgetTree->RootWidget = Canvas;
	// The rail's dark fill, 8 around a 46-unit ghost button with the menu glyph.
	Card->SetBrushColor(FLinearColor(0.07f, 0.08f, 0.1f, 0.85f));
	Card->SetPadding(FMargin(8.0f));
	Size->SetWidthOverride(46.0f);
	Size->SetHeightOverride(46.0f);
	Size->AddChild(MenuButton);
	Card->AddChild(Size);
	MenuButton->SetBackgroundColor(FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
	MenuButton->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("Menu"), TEXT("Menu"))));
	if (Glyph)
	{
		FSlateFontInfo Font = Glyph->GetFont();
		Font.Size = 22.0f;
		Glyph->SetFont(Font);
	}
	if (UCanvasPanelSlot* CardSlot = Canvas->AddChildToCanvas(Card))
	{
		CardSlot->SetAnchors(FAnchors(0.0f, 0.0f, 0.0f, 0.0f));
		CardSlot->SetAutoSize(true);
		CardSlot->SetPosition(FVector2D(16.0, 16.0));
	}
	MenuButton->OnClicked.AddDynamic(this, &UVornicSceneUI360MenuButton::HandleClicked);
}

void UVornicSceneUI360MenuButton::HandleClicked()
{
	OnMenuClicked.Broadcast();
}
