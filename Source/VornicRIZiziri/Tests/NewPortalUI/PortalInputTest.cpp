// The desktop portal driven as a user drives it: clicks and keys injected through the UI
// application at the widgets on screen.
#include "PortalScreenFixture.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFileDropTarget.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "HAL/PlatformTime.h"
#include "InputCoreTypes.h"

using namespace VornicNewPortalTests;

namespace
{
	// Clicks, presses keys and drops files on named widgets through the UI automation, then checks
	// the dialogs, the selection and the delegates that result. ShowDemo puts a root on screen and
	// records its item actions; tests that need other content build their own. TickSlate between
	// steps matters, because a widget must be laid out before input can hit it, and what the input
	// changed is checked after another tick.
	class PortalInput : public FPortalScreenTest
	{
	protected:
		UVornicNewPortalDesktopRoot* ShowDemo()
		{
			UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
			// Subscribed before the root is shown, so no action can be missed.
			Root->OnItemAction.AddLambda([this](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action)
			{
				// The action is written as its enum number, so a delete of the first demo item
				// reads "demo-1:8".
				Actions.Add(FString::Printf(TEXT("%s:%d"), *Item.Guid, static_cast<int32>(Action)));
			});
			Show(Root);
			return Root;
		}
		TArray<FString> Actions;
	};
}

TEST_F(PortalInput, DeleteAsksByNameCancelDoesNothingAndConfirmDeletesOnce)
{
	UVornicNewPortalDesktopRoot* Root = ShowDemo();
	ASSERT_TRUE(Root->SelectItemByGuid(TEXT("demo-1")));
	// The delete button sits in the inspector, which has to be open for a click to reach it.
	Root->SetInspectorCollapsed(false);
	TickSlate();

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorDelete")));
	TickSlate();
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Delete model?"));
	EXPECT_TRUE(Root->ConfirmModal->GetMessageText().Contains(TEXT("\"Turbine Assembly\"")));
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("CancelButton")));
	TickSlate();
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	// Opening the dialog and cancelling it must not have sent anything; the action belongs to the
	// confirm button.
	EXPECT_TRUE(Actions.IsEmpty());

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorDelete")));
	TickSlate();
	// The danger look only: the primary confirm button is not on screen.
	EXPECT_FALSE(FWidgetAutomation::FindWidget(TEXT("ConfirmButton")).IsValid());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ConfirmDangerButton")));
	TickSlate();
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	// Comparing the whole list also proves that the cancelled first attempt added nothing and that
	// the confirmed one was sent once.
	EXPECT_EQ(Actions, TArray<FString>({TEXT("demo-1:8")}));
}

TEST_F(PortalInput, EnterConfirmsASuccessDialogButNeverADangerOne)
{
	UVornicNewPortalDesktopRoot* Root = ShowDemo();
	int32 Confirmed = 0;
	// The danger tone is what makes Enter harmless here: something that can't be undone needs a
	// deliberate click.
	Root->ShowConfirmation(TEXT("Remove?"), TEXT("Gone for good."), TEXT("Remove"), [&Confirmed]() { ++Confirmed; }, NAME_None,
		EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
	TickSlate();
	// The key goes to the title and not to a button, so the dialog itself has to deal with it.
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("ConfirmTitle"), EKeys::Enter));
	TickSlate();
	EXPECT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Confirmed, 0);
	// Enter left the dialog open, so it is closed by hand to make room for the next one.
	Root->ConfirmModal->Close();

	Root->ShowInfo(TEXT("Upload complete"), TEXT("Done."), FString(), EVornicNewPortalConfirmTone::Success, [&Confirmed]() { ++Confirmed; }, NAME_None);
	TickSlate();
	// No label was given, so "OK" is filled in; the check icon comes from the success tone.
	EXPECT_EQ(Root->ConfirmModal->GetConfirmLabel(), TEXT("OK"));
	EXPECT_EQ(Root->ConfirmModal->GetIcon(), FName(TEXT("check")));
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("ConfirmTitle"), EKeys::Enter));
	TickSlate();
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Confirmed, 1);

	// The controller's accept button confirms the same way; the "x" is offered from the start.
	Root->ShowInfo(TEXT("Saved"), TEXT("Done."), FString(), EVornicNewPortalConfirmTone::Primary, [&Confirmed]() { ++Confirmed; }, NAME_None);
	TickSlate();
	EXPECT_TRUE(Root->ConfirmModal->IsCloseButtonShown());
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("ConfirmCloseButton")).IsValid());
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("ConfirmTitle"), EKeys::Virtual_Accept));
	TickSlate();
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	// One call from Enter on the success dialog and one from the accept button. The danger dialog
	// uses the same counter and added none.
	EXPECT_EQ(Confirmed, 2);
}

// The press that closes the popover must be used up by it, or closing the notifications would also
// select whatever card lies beneath the cursor.
TEST_F(PortalInput, APressOutsideTheNotificationsClosesThemAndTheGridNeverSeesIt)
{
	UVornicNewPortalDesktopRoot* Root = ShowDemo();
	Root->SetSignedIn(true);
	TickSlate();
	int32 Selections = 0;
	Root->OnItemSelected.AddLambda([&Selections](const FVornicNewPortalItemData&) { ++Selections; });
	// Without a popover a click on a card selects it.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1")));
	TickSlate();
	EXPECT_EQ(Selections, 1);
	// Cleared so that an empty selection at the end means the second click selected nothing, and
	// not that the first card was still chosen.
	Root->Grid->ClearSelection();

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("NotificationsAction")));
	TickSlate();
	ASSERT_TRUE(Root->NotifPopover->IsOpen());
	// Another card than before, so a press that got through would raise the count to 2 and leave a
	// selected guid.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard2")));
	TickSlate();
	EXPECT_FALSE(Root->NotifPopover->IsOpen());
	EXPECT_EQ(Selections, 1);
	EXPECT_TRUE(Root->Grid->GetSelectedGuid().IsEmpty());
}

TEST_F(PortalInput, ALongNameShrinksToItsFloorThenEndsInAnEllipsisWithTheFullTextAsTooltip)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("long");
	const FString Name = TEXT("Quarterly Maintenance Walkthrough of the Northern Compressor Station");
	Item.Name = Name;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Item});
	Show(Root);
	ASSERT_EQ(Root->Grid->Cards.Num(), 1);
	UTextBlock* Block = Root->Grid->Cards[0]->NameText;
	ASSERT_NE(Block, nullptr);
	// Taken before the ticks below, as the floor is a share of the size the name starts with.
	const int32 Base = static_cast<int32>(Block->GetFont().Size);
	// The fitting takes place over several frames, so enough of them run for the size to settle.
	// The floor is rounded to a whole size: a base of 14 would give 11.9 and so 12.
	for (int32 Frame = 0; Frame < 12; ++Frame)
	{
		TickSlate();
	}
	// 85 % of the base size is the floor; there the text keeps its words but is drawn cut with an
	// ellipsis where its space ends, and the whole name is the portal tooltip.
	EXPECT_EQ(static_cast<int32>(Block->GetFont().Size), FMath::Max(1, FMath::RoundToInt(Base * 0.85f)));
	// The block still holds the whole name; the cut happens in drawing, so no characters are lost
	// from the text.
	EXPECT_EQ(Block->GetText().ToString(), Name);
	ASSERT_TRUE(Block->TextOverflowPolicy.IsSet());
	EXPECT_EQ(Block->TextOverflowPolicy.GetValue(), ETextOverflowPolicy::Ellipsis);
	EXPECT_EQ(Block->GetClipping(), EWidgetClipping::OnDemand);
	const UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(Block->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), Name);
}

TEST_F(PortalInput, AHoldFiresOnceAtHalfASecondAndNotBefore)
{
	// Time moves only when the test advances it, which makes the half-second limit exact and
	// independent of the speed of the machine.
	FPlatformTime::EnableManualClock();
	UVornicNewPortalLongPress* Hold = CreateWidget<UVornicNewPortalLongPress>(World(), UVornicNewPortalLongPress::StaticClass());
	ASSERT_NE(Hold, nullptr);
	UBorder* Target = NewObject<UBorder>(Hold, TEXT("HoldTarget"));
	// The border has no content, so the padding gives it an area that a press can hit.
	Target->SetPadding(FMargin(40.f));
	Hold->Content = Target;
	ASSERT_TRUE(Hold->AddToViewport());
	TickSlate();
	int32 Fired = 0;
	Hold->OnLongPress.AddLambda([&Fired]() { ++Fired; });

	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("HoldTarget")));
	FPlatformTime::AdvanceManualClock(0.49);
	TickSlate();
	EXPECT_EQ(Fired, 0);
	// Together with the 0.49 s before, the hold now reaches 0.5 s and fires. The further second
	// with the button still down must not fire it again.
	FPlatformTime::AdvanceManualClock(0.01);
	TickSlate();
	FPlatformTime::AdvanceManualClock(1.0);
	TickSlate();
	EXPECT_EQ(Fired, 1);
	ASSERT_TRUE(FWidgetAutomation::Release(TEXT("HoldTarget")));

	// Released before the half second: nothing.
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("HoldTarget")));
	FPlatformTime::AdvanceManualClock(0.3);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Release(TEXT("HoldTarget")));
	// 0.3 s held and 0.5 s after the release pass the limit together, so a hold that the release
	// did not cancel would fire here.
	FPlatformTime::AdvanceManualClock(0.5);
	TickSlate();
	EXPECT_EQ(Fired, 1);
	// The manual clock applies to the whole process; left on, time would stand still for later
	// tests.
	FPlatformTime::DisableManualClock();
}

TEST_F(PortalInput, ADroppedPackageReachesThePortalAndATextFileDoesNot)
{
	UVornicNewPortalDesktopRoot* Root = ShowDemo();
	(void)Root;
	// The game instance's portal controller allows drops only on its own root; this root is not it.
	FVornicNewPortalFileDrop::SetDropAllowedQuery(nullptr);
	FVornicNewPortalFileDrop::EnsureInstalled(Viewport);
	// Installing again on the same viewport must change nothing. A second handler would deliver
	// the drop below twice.
	FVornicNewPortalFileDrop::EnsureInstalled(Viewport);
	TickSlate();
	TArray<TArray<FString>> Drops;
	// The delegate is shared and the lambda refers to the local Drops, so the handle is kept to
	// remove it before the test returns.
	const FDelegateHandle Handle = FVornicNewPortalFileDrop::OnFilesDropped().AddLambda([&Drops](const TArray<FString>& Files) { Drops.Add(Files); });

	// The capitals show that the extension is matched without regard to case, and the path is
	// passed on as it was dropped.
	FWidgetAutomation::DropFiles(TEXT("PortalRoot"), {TEXT("/tmp/a.EVRPACKAGE")});
	ASSERT_EQ(Drops.Num(), 1);
	EXPECT_EQ(Drops[0], TArray<FString>({TEXT("/tmp/a.EVRPACKAGE")}));
	FWidgetAutomation::DropFiles(TEXT("PortalRoot"), {TEXT("/tmp/notes.txt")});
	// The count stays at 1: a drop with no package in it is refused as a whole.
	EXPECT_EQ(Drops.Num(), 1);
	// A package with a text file: accepted, both paths in their order.
	FWidgetAutomation::DropFiles(TEXT("PortalRoot"), {TEXT("/tmp/notes.txt"), TEXT("/tmp/b.vrpackage")});
	ASSERT_EQ(Drops.Num(), 2);
	EXPECT_EQ(Drops[1].Num(), 2);
	// While drops are not allowed nothing is taken.
	FVornicNewPortalFileDrop::SetDropAllowedQuery([]() { return false; });
	FWidgetAutomation::DropFiles(TEXT("PortalRoot"), {TEXT("/tmp/c.vrpackage")});
	EXPECT_EQ(Drops.Num(), 2);
	// Removes the refusing query, which would otherwise block drops in later tests too.
	FVornicNewPortalFileDrop::SetDropAllowedQuery(nullptr);
	FVornicNewPortalFileDrop::OnFilesDropped().Remove(Handle);
}
