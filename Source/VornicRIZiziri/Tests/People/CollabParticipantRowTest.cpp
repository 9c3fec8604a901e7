// The lobby's participant rows: who is offered the remove button in the pointer and touch layouts,
// the hover that swaps the initial disc for the button (by injected pointer moves and a click),
// the speaking frame changed in place, an empty name and a muted microphone.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"

namespace
{
	using FParticipantRow = UVornicNewPortalCollabParticipantRow;

	// Fields not set here, bMicOn among them, keep the struct's defaults. The last test relies on
	// that: its host row never sets bMicOn and still expects the green "mic" glyph.
	FVornicNewPortalCollabParticipant ParticipantRowMember(const TCHAR* Id, const TCHAR* Name, bool bHost = false)
	{
		FVornicNewPortalCollabParticipant Row;
		Row.Id = Id;
		Row.Name = Name;
		Row.bIsHost = bHost;
		Row.State = TEXT("Ready");
		return Row;
	}

	// The first text block of the row's disc.
	FString ParticipantRowInitial(FParticipantRow* Row)
	{
		UBorder* Disc = Row->DiscBox ? Cast<UBorder>(Row->DiscBox->GetContent()) : nullptr;
		const UTextBlock* Letter = Disc ? Cast<UTextBlock>(Disc->GetContent()) : nullptr;
		return Letter ? Letter->GetText().ToString() : TEXT("<none>");
	}

	class CollabParticipantRows : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// A fatal assertion in here keeps the test body from running, so the tests use Root and
		// Lobby without checking them again.
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Lobby = Root->CollabLobby;
			ASSERT_NE(Lobby, nullptr);
			Lobby->EnsureLayoutBuilt();
			// Events are kept as Name=Payload, so removing Ann is recorded as "Collab.Kick=u-ann".
			Lobby->OnPortalEvent.AddLambda([this](const FString& Name, const FString& Payload) { Events.Add(Name + TEXT("=") + Payload); });
		}

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopCollabLobby* Lobby = nullptr;
		TArray<FString> Events;
	};
}

// RemoveLook is called on the class with four plain flags, so the rule is checked here without a
// root, a lobby or a pointer; the hover test below then checks that real rows follow it.
TEST(CollabParticipantRowRule, OnlyAHostSeesRemovalAndNeverOnTheirOwnRow)
{
	using V = ESlateVisibility;
	struct FCase
	{
		// The flags stand in RemoveLook's argument order. For example {true, false, false, true}
		// is a guest on touch over someone else's row: the button is only Hidden, but the slot is
		// Collapsed and so takes no width, whatever the hover flag says.
		bool bTouch, bViewerHost, bRowHost, bHovered;
		V Disc, Slot, Button;
	};
	const FCase Cases[] = {
		// Pointer layout: the button replaces the disc only on a hovered row of another member.
		{false, true, false, true, V::Hidden, V::Collapsed, V::Visible},
		{false, true, false, false, V::HitTestInvisible, V::Collapsed, V::Collapsed},
		{false, true, true, true, V::HitTestInvisible, V::Collapsed, V::Collapsed},
		{false, false, false, true, V::HitTestInvisible, V::Collapsed, V::Collapsed},
		// Touch layout: always shown to the host; the host's own row keeps the slot's width.
		{true, true, false, false, V::HitTestInvisible, V::SelfHitTestInvisible, V::Visible},
		{true, true, true, false, V::HitTestInvisible, V::SelfHitTestInvisible, V::Hidden},
		{true, false, false, true, V::HitTestInvisible, V::Collapsed, V::Hidden},
		{true, false, true, false, V::HitTestInvisible, V::Collapsed, V::Hidden},
	};
	for (const FCase& Case : Cases)
	{
		const FParticipantRow::FRemoveLook Look = FParticipantRow::RemoveLook(Case.bTouch, Case.bViewerHost, Case.bRowHost, Case.bHovered);
		const FString Label = FString::Printf(TEXT("touch %d host viewer %d host row %d hovered %d"), Case.bTouch, Case.bViewerHost, Case.bRowHost, Case.bHovered);
		// Each layout is judged by the part it changes: the disc for the pointer layout, the slot
		// for touch. The button is compared in both.
		if (!Case.bTouch)
		{
			EXPECT_EQ(Look.Disc, Case.Disc) << TCHAR_TO_UTF8(*Label);
		}
		else
		{
			EXPECT_EQ(Look.Slot, Case.Slot) << TCHAR_TO_UTF8(*Label);
		}
		EXPECT_EQ(Look.Button, Case.Button) << TCHAR_TO_UTF8(*Label);
	}
}

TEST_F(CollabParticipantRows, HoverSwapsTheDiscForTheRemoveButtonWhichKicksThatMember)
{
	Show(Root);
	Lobby->SetIsHost(true);
	Lobby->Open(FVornicNewPortalItemData());
	// Ann's row comes first, so that the first shown row widgets are hers.
	Lobby->SetParticipants({ParticipantRowMember(TEXT("u-ann"), TEXT("ann")), ParticipantRowMember(TEXT("u-me"), TEXT("Me"), true)});
	// Injected pointer moves are resolved against laid-out geometry, so the new rows need a Slate
	// pass before the first hover.
	TickSlate();
	ASSERT_EQ(Lobby->ParticipantRows.Num(), 2);
	FParticipantRow* Ann = Lobby->ParticipantRows[0];
	ASSERT_NE(Ann->KickButton, nullptr);
	// The name is given as "ann" in lower case; the disc shows its first letter as a capital.
	EXPECT_EQ(ParticipantRowInitial(Ann), TEXT("A"));
	EXPECT_EQ(Ann->KickButton->Variant, EVornicNewPortalIconButtonVariant::Danger);
	EXPECT_EQ(Ann->KickButton->GetTooltip(), TEXT("Remove from session"));
	EXPECT_EQ(Ann->KickButton->GetVisibility(), ESlateVisibility::Collapsed);

	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("ParticipantFrame")));
	EXPECT_TRUE(Ann->bHovered);
	EXPECT_EQ(Ann->KickButton->GetVisibility(), ESlateVisibility::Visible);
	// Hidden, unlike Collapsed, keeps the disc's place in the layout, so the row does not shift
	// under the pointer when the button appears.
	EXPECT_EQ(Ann->DiscBox->GetVisibility(), ESlateVisibility::Hidden);
	// The button was Collapsed until the hover and had no place on screen; this pass lays it out
	// so that the click can land on it.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ParticipantKickButton")));
	// Other events may be recorded as well, so only the kicks are picked out. Comparing the whole
	// list proves that one click raises exactly one kick, and that it carries the member's Id
	// rather than the name.
	EXPECT_EQ(Events.FilterByPredicate([](const FString& E) { return E.StartsWith(TEXT("Collab.Kick")); }), TArray<FString>({TEXT("Collab.Kick=u-ann")}));

	// Leaving the row brings the disc back and takes the button away.
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("CollabLobbyTitle")));
	EXPECT_FALSE(Ann->bHovered);
	EXPECT_EQ(Ann->DiscBox->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Ann->KickButton->GetVisibility(), ESlateVisibility::Collapsed);

	// As a guest the same hover offers nothing.
	Lobby->SetIsHost(false);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("ParticipantFrame")));
	// The hover lands on one row, but all rows are checked: losing the host role must withdraw the
	// button from each of them, not just from the one under the pointer.
	for (FParticipantRow* Row : Lobby->ParticipantRows)
	{
		EXPECT_FALSE(Row->IsRemoveShown());
	}
}

// Nothing is shown or ticked here; the test reads the rows' widget trees directly. The same List
// is handed in three times with only bSpeaking changed in between, so a difference in the frame
// can come only from that flag.
TEST_F(CollabParticipantRows, SpeakingRecolorsTheFrameInPlaceAndMutedOrNamelessRowsShowSo)
{
	Lobby->Open(FVornicNewPortalItemData());
	TArray<FVornicNewPortalCollabParticipant> List = {ParticipantRowMember(TEXT("u-me"), TEXT("Me"), true), ParticipantRowMember(TEXT("peer:3"), TEXT(""))};
	List[1].bMicOn = false;
	Lobby->SetParticipants(List);
	ASSERT_EQ(Lobby->ParticipantRows.Num(), 2);
	FParticipantRow* Nameless = Lobby->ParticipantRows[1];
	EXPECT_EQ(ParticipantRowInitial(Nameless), FString());
	// Each row has a widget tree of its own, so the same widget name finds this row's icon here
	// and the host's icon below.
	const UVornicNewPortalGlyphIcon* Mic = Cast<UVornicNewPortalGlyphIcon>(Nameless->WidgetTree->FindWidget(FName(TEXT("ParticipantMic"))));
	ASSERT_NE(Mic, nullptr);
	EXPECT_EQ(Mic->GetGlyph(), FName(TEXT("mic-off")));
	EXPECT_EQ(Mic->Tint, FVornicNewPortalStyle::Text7());
	const UVornicNewPortalGlyphIcon* HostMic = Cast<UVornicNewPortalGlyphIcon>(Lobby->ParticipantRows[0]->WidgetTree->FindWidget(FName(TEXT("ParticipantMic"))));
	ASSERT_NE(HostMic, nullptr);
	EXPECT_EQ(HostMic->GetGlyph(), FName(TEXT("mic")));
	EXPECT_EQ(HostMic->Tint, FVornicNewPortalStyle::Green());
	EXPECT_NE(Lobby->ParticipantRows[0]->WidgetTree->FindWidget(FName(TEXT("ParticipantHostMark"))), nullptr);
	// The mark is missing from the tree altogether, not merely hidden, so looking it up by name is
	// enough to tell a host row from another.
	EXPECT_EQ(Nameless->WidgetTree->FindWidget(FName(TEXT("ParticipantHostMark"))), nullptr);

	// Returns a copy of the outline as it is at the time of the call, so it has to be called again
	// after each SetParticipants to see the change.
	auto Outline = [](FParticipantRow* Row) { return Row->RowFrame->Background.OutlineSettings; };
	EXPECT_FLOAT_EQ(Outline(Nameless).Width, 1.f);
	// Kept from before the update, so that the lookup afterwards can show the row's content was
	// not rebuilt.
	UTextBlock* State = Cast<UTextBlock>(Nameless->WidgetTree->FindWidget(FName(TEXT("ParticipantState"))));
	List[1].bSpeaking = true;
	Lobby->SetParticipants(List);
	// The same row and its widgets: only the frame changed.
	ASSERT_EQ(Lobby->ParticipantRows[1], Nameless);
	EXPECT_EQ(Nameless->WidgetTree->FindWidget(FName(TEXT("ParticipantState"))), State);
	EXPECT_FLOAT_EQ(Outline(Nameless).Width, 2.f);
	EXPECT_EQ(Outline(Nameless).Color.GetSpecifiedColor(), FVornicNewPortalStyle::Green().CopyWithNewOpacity(0.7f));
	List[1].bSpeaking = false;
	Lobby->SetParticipants(List);
	// Both width and color must return: the frame goes from 1 to 2 and back to 1, and from the
	// faint border to green and back.
	EXPECT_FLOAT_EQ(Outline(Nameless).Width, 1.f);
	EXPECT_EQ(Outline(Nameless).Color.GetSpecifiedColor(), FVornicNewPortalStyle::Border(0.06f));
}
