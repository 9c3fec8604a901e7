/*
 * Shows a small card with a single menu button in the top left corner and passes its clicks on
 * through OnMenuClicked.
 */
#include "GUI/SceneUI/VornicSceneUI360MenuButton.h"

#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicSceneUI360MenuButton::BuildLayout()
{
	// The widget itself takes no hits, while its children still can.
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UCanvasPanel* Canvas = NewWidget<UCanvasPanel>(TEXT("MenuButtonCanvas"));
	// The rail's plate around one ghost button with the menu glyph.
	UBorder* Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f), TEXT("MenuButtonCard"));
	MenuButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("MenuButton"));
	// The three widgets are checked before the root is set, so a failure leaves no partly filled
	// tree.
	if (!Canvas || !Card || !MenuButton)
	{
		return;
	}
	WidgetTree->RootWidget = Canvas;
	MenuButton->Configure(TEXT("menu"), EVornicNewPortalIconButtonVariant::Ghost, 46.f, 22.f, VornicNewPortalLoc(TEXT("Menu"), TEXT("Menu")));
	Card->AddChild(MenuButton);
	if (UCanvasPanelSlot* CardSlot = Canvas->AddChildToCanvas(Card))
	{
		CardSlot->SetAnchors(FAnchors(0.0f, 0.0f, 0.0f, 0.0f));
		// The card takes its size from the button and the padding, so only its position is set.
		CardSlot->SetAutoSize(true);
		CardSlot->SetPosition(FVector2D(16.0, 16.0));
	}
	TWeakObjectPtr<UVornicSceneUI360MenuButton> WeakThis(this);
	MenuButton->OnClicked.AddWeakLambda(this, [WeakThis]() {
		// The click is passed on only while this widget still exists.
		if (UVornicSceneUI360MenuButton* Self = WeakThis.Get())
		{
			Self->OnMenuClicked.Broadcast();
		}
	});
}
