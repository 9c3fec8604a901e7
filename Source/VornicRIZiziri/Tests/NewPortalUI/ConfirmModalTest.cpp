// The portal's confirmation dialog as the user meets it: its buttons are the toolkit's text buttons
// in their looks, the corner button is an "x" glyph, and the "don't show again" row ticks its box and
// reports it on every way of closing.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"

using namespace VornicNewPortalTests;

namespace
{
	class ConfirmModal : public FPortalScreenTest
	{
	protected:
		UVornicNewPortalDesktopConfirmModal* ShowModal()
		{
			UVornicNewPortalDesktopRoot* Root = MakeRoot();
			Show(Root);
			return Root->ConfirmModal;
		}
	};

	bool IsShown(const UWidget* Widget)
	{
		return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed && Widget->GetVisibility() != ESlateVisibility::Hidden;
	}
}

TEST_F(ConfirmModal, ItsButtonsAreToolkitTextButtonsInEachTonesLookAndTheCornerButtonIsAnXGlyph)
{
	UVornicNewPortalDesktopConfirmModal* Modal = ShowModal();
	ASSERT_NE(Modal, nullptr);
	Modal->Open(TEXT("Delete model?"), TEXT("Gone for good."), TEXT("Delete"), nullptr, NAME_None, EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
	TickSlate();
	struct FLook
	{
		UVornicNewPortalTextButton* Button;
		EVornicNewPortalTextButtonVariant Variant;
		bool bShown;
	};
	const FLook Looks[] = {
		{Modal->GetCancelButton(), EVornicNewPortalTextButtonVariant::Outlined, true},
		{Modal->GetConfirmDangerButton(), EVornicNewPortalTextButtonVariant::Danger, true},
		{Modal->GetConfirmPrimaryButton(), EVornicNewPortalTextButtonVariant::Primary, false},
		{Modal->GetExtraActionButton(), EVornicNewPortalTextButtonVariant::AccentOutline, false},
	};
	for (const FLook& Look : Looks)
	{
		ASSERT_NE(Look.Button, nullptr);
		EXPECT_EQ(Look.Button->Variant, Look.Variant) << TCHAR_TO_UTF8(*Look.Button->GetName());
		EXPECT_EQ(Look.Button->FontSize, 12);
		EXPECT_EQ(Look.Button->Padding, FMargin(0.f, 12.f, 0.f, 12.f));
		EXPECT_TRUE(Look.Button->Icon.IsNone());
		EXPECT_EQ(IsShown(Look.Button), Look.bShown) << TCHAR_TO_UTF8(*Look.Button->GetName());
	}
	EXPECT_FALSE(Modal->GetConfirmPrimaryButton()->bGlow);
	EXPECT_EQ(Modal->GetConfirmDangerButton()->Label->GetText().ToString(), TEXT("Delete"));
	EXPECT_EQ(Modal->GetCancelButton()->Label->GetText().ToString(), TEXT("Cancel"));

	UVornicNewPortalTextButton* Close = Modal->GetCloseButton();
	ASSERT_NE(Close, nullptr);
	EXPECT_TRUE(Close->bTransparent);
	EXPECT_EQ(Close->Icon, FName(TEXT("x")));
	EXPECT_FLOAT_EQ(Close->IconSize, 15.f);
	EXPECT_TRUE(Close->LabelText.IsEmpty());
	ASSERT_NE(Close->IconWidget, nullptr);
	EXPECT_EQ(Close->IconWidget->GetGlyph(), FName(TEXT("x")));

	// A click on the "x" only closes: no action runs.
	int32 Confirmed = 0;
	int32 Cancelled = 0;
	Modal->Open(TEXT("Save?"), TEXT("Keep it."), TEXT("Save"), [&Confirmed]() { ++Confirmed; }, NAME_None, EVornicNewPortalConfirmTone::Primary, FString(),
		[&Cancelled]() { ++Cancelled; });
	TickSlate();
	EXPECT_TRUE(IsShown(Modal->GetConfirmPrimaryButton()));
	EXPECT_FALSE(IsShown(Modal->GetConfirmDangerButton()));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ConfirmCloseButton")));
	TickSlate();
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Confirmed + Cancelled, 0);

	// The information form: one button across the card.
	Modal->OpenInfo(TEXT("Saved"), TEXT("Done."), TEXT("OK"), NAME_None, EVornicNewPortalConfirmTone::Success, nullptr);
	TickSlate();
	EXPECT_FALSE(IsShown(Modal->GetCancelButton()));
	EXPECT_GT(Modal->GetConfirmPrimaryButton()->GetCachedGeometry().GetLocalSize().X, 300.f);
}

TEST_F(ConfirmModal, TheDontShowAgainRowTicksItsBoxAndReportsItOnEveryWayOfClosing)
{
	UVornicNewPortalDesktopConfirmModal* Modal = ShowModal();
	ASSERT_NE(Modal, nullptr);
	// Offered before the opening: the opening clears it.
	Modal->EnableDontShowAgain([](bool) {});
	Modal->Open(TEXT("Launch?"), TEXT("Start it."), TEXT("Launch"), nullptr, NAME_None, EVornicNewPortalConfirmTone::Primary, FString(), nullptr);
	TickSlate();
	EXPECT_FALSE(IsShown(Modal->GetDontShowRow()));

	TArray<bool> Reports;
	int32 Closings = 0;
	Modal->OnClosed.AddLambda([&Closings]() { ++Closings; });
	Modal->EnableDontShowAgain([&Reports](bool bChecked) { Reports.Add(bChecked); });
	TickSlate();
	ASSERT_TRUE(IsShown(Modal->GetDontShowRow()));
	EXPECT_FALSE(IsShown(Modal->GetDontShowCheck()));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ConfirmDontShowAgain")));
	TickSlate();
	EXPECT_TRUE(Modal->IsDontShowChecked());
	EXPECT_TRUE(IsShown(Modal->GetDontShowCheck()));
	EXPECT_EQ(Modal->GetDontShowBox()->Background.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	// A press outside the card (the top bar's logo lies under the backdrop) closes the dialog and
	// reports the ticked box.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	TickSlate();
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Reports, TArray<bool>({true}));
	EXPECT_EQ(Closings, 1);
	// Closing a closed dialog raises nothing.
	Modal->Close();
	EXPECT_EQ(Closings, 1);

	// Unticked, by the cancel button.
	Modal->Open(TEXT("Launch?"), TEXT("Start it."), TEXT("Launch"), nullptr, NAME_None, EVornicNewPortalConfirmTone::Primary, FString(), nullptr);
	Modal->EnableDontShowAgain([&Reports](bool bChecked) { Reports.Add(bChecked); });
	TickSlate();
	EXPECT_FALSE(Modal->IsDontShowChecked());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("CancelButton")));
	TickSlate();
	EXPECT_EQ(Reports, TArray<bool>({true, false}));
	EXPECT_EQ(Closings, 2);
}

TEST_F(ConfirmModal, AConfirmThatOpensAgainKeepsTheNewDialogAndAHeldEnterOrAClearBackdropBehave)
{
	UVornicNewPortalDesktopConfirmModal* Modal = ShowModal();
	ASSERT_NE(Modal, nullptr);
	// The action runs after the dialog closed, so it may open the next one.
	int32 Closings = 0;
	Modal->OnClosed.AddLambda([&Closings]() { ++Closings; });
	Modal->Open(TEXT("Save?"), TEXT("Keep it."), TEXT("Save"), [Modal]()
	{
		Modal->OpenInfo(TEXT("Saved"), TEXT("Done."), TEXT("OK"), NAME_None, EVornicNewPortalConfirmTone::Success, nullptr);
	}, NAME_None, EVornicNewPortalConfirmTone::Primary, FString(), nullptr);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ConfirmButton")));
	TickSlate();
	EXPECT_TRUE(Modal->IsOpen());
	EXPECT_EQ(Modal->GetTitleText(), TEXT("Saved"));
	EXPECT_EQ(Closings, 1);

	// A held Enter (an auto-repeat) does not confirm; a fresh press does.
	int32 Confirmed = 0;
	Modal->Open(TEXT("Launch?"), TEXT("Start it."), TEXT("Launch"), [&Confirmed]() { ++Confirmed; }, NAME_None, EVornicNewPortalConfirmTone::Primary,
		FString(), nullptr);
	TickSlate();
	FSlateApplication::Get().SetKeyboardFocus(Modal->TakeWidget());
	FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(EKeys::Enter, FModifierKeysState(), 0, true));
	EXPECT_TRUE(Modal->IsOpen());
	FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(EKeys::Enter, FModifierKeysState(), 0, false));
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Confirmed, 1);

	// Without the dimming a press outside the card still closes the dialog, running nothing.
	Modal->SetBackdropVisible(false);
	Modal->Open(TEXT("Launch?"), TEXT("Start it."), TEXT("Launch"), [&Confirmed]() { ++Confirmed; }, NAME_None, EVornicNewPortalConfirmTone::Primary,
		FString(), nullptr);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	TickSlate();
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Confirmed, 1);
	Modal->SetBackdropVisible(true);
}
