// The add-contacts modal: the group menu (opened from its chip while "Add to Group" is ticked,
// searchable, picking ticks the box), the chips of the pending contacts and their remove buttons,
// and the commit.
#include "PortalScreenFixture.h"

#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"

using namespace VornicNewPortalTests;

namespace
{
	class AddContactModal : public FPortalScreenTest
	{
	protected:
		UVornicNewPortalDesktopAddContactModal* OpenModal(const TArray<FString>& Groups)
		{
			Root = MakeRoot(true);
			Show(Root);
			Root->AddContactModal->Open(Groups);
			TickSlate();
			return Root->AddContactModal;
		}
		static FString Text(const UTextBlock* Block) { return Block->GetText().ToString(); }
		void Type(UVornicNewPortalDesktopAddContactModal* Modal, const TCHAR* Email)
		{
			Modal->EmailInput->SetText(FText::FromString(Email));
			Modal->EmailInput->OnTextCommitted.Broadcast(Modal->EmailInput->GetText(), ETextCommit::OnEnter);
		}
		UVornicNewPortalDesktopRoot* Root = nullptr;
	};
}

TEST_F(AddContactModal, TheGroupMenuOpensFromItsChipOnlyWhileTickedFiltersAndTicksOnAPick)
{
	UVornicNewPortalDesktopAddContactModal* Modal = OpenModal({TEXT("Design team"), TEXT("Site crew"), TEXT("Night shift")});
	EXPECT_EQ(Modal->GetTitle(), TEXT("Add Contact"));
	EXPECT_EQ(Text(Modal->GroupChipText), TEXT("Design team"));
	EXPECT_FALSE(Modal->GroupChip->GetIsEnabled());
	EXPECT_EQ(Modal->GroupCheckIcon->GetVisibility(), ESlateVisibility::Collapsed);
	// Not ticked: the chip does not open the menu.
	Modal->HandleGroupChipClicked();
	EXPECT_FALSE(Modal->IsGroupMenuOpen());

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddContactToGroup")));
	TickSlate();
	EXPECT_TRUE(Modal->bAddToGroup);
	EXPECT_TRUE(Modal->GroupChip->GetIsEnabled());
	EXPECT_NE(Modal->GroupCheckIcon->GetVisibility(), ESlateVisibility::Collapsed);
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddContactGroupChip")));
	TickSlate();
	ASSERT_TRUE(Modal->IsGroupMenuOpen());
	ASSERT_NE(Modal->GroupMenuBox, nullptr);
	EXPECT_EQ(Modal->GroupMenuBox->GetChildrenCount(), 3);
	// The search matches anywhere in a name, ignoring case; no match leaves the list empty.
	Modal->GroupSearchInput->SetText(FText::FromString(TEXT(" SHIFT ")));
	Modal->HandleGroupSearchChanged(Modal->GroupSearchInput->GetText());
	EXPECT_EQ(Modal->GroupMenuBox->GetChildrenCount(), 1);
	Modal->HandleGroupSearchChanged(FText::FromString(TEXT("zzz")));
	EXPECT_EQ(Modal->GroupMenuBox->GetChildrenCount(), 0);
	Modal->HandleGroupSearchChanged(FText::GetEmpty());
	EXPECT_EQ(Modal->GroupMenuBox->GetChildrenCount(), 3);
	// Picking a group chooses it, keeps the tick and closes the menu.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddContactGroupRow2")));
	TickSlate();
	EXPECT_FALSE(Modal->IsGroupMenuOpen());
	EXPECT_EQ(Modal->GetSelectedGroupName(), TEXT("Night shift"));
	EXPECT_EQ(Text(Modal->GroupChipText), TEXT("Night shift"));

	// Unticking closes the way to the menu again.
	Modal->ToggleAddToGroup();
	EXPECT_FALSE(Modal->GroupChip->GetIsEnabled());
}

TEST_F(AddContactModal, WithoutGroupsTheChipSaysSoAndContactsGoWithoutAGroup)
{
	UVornicNewPortalDesktopAddContactModal* Modal = OpenModal({});
	EXPECT_EQ(Text(Modal->GroupChipText), TEXT("No groups"));
	Modal->ToggleAddToGroup();
	EXPECT_FALSE(Modal->GroupChip->GetIsEnabled());
	Modal->HandleGroupChipClicked();
	EXPECT_FALSE(Modal->IsGroupMenuOpen());
	Type(Modal, TEXT("a@x.org"));
	ASSERT_EQ(Modal->PendingContacts.Num(), 1);
	EXPECT_TRUE(Modal->PendingContacts[0].Group.IsEmpty());
}

TEST_F(AddContactModal, PendingChipsCarryTheirGroupAndTheirOwnRemoveButton)
{
	UVornicNewPortalDesktopAddContactModal* Modal = OpenModal({TEXT("Crew")});
	TArray<FVornicNewPortalNewContact> Committed;
	bool bOpenAtCommit = false;
	Modal->OnContactsCommitted.AddLambda([&Committed, &bOpenAtCommit, Modal](const TArray<FVornicNewPortalNewContact>& Contacts)
	{
		Committed = Contacts;
		bOpenAtCommit = Modal->IsOpen();
	});
	Type(Modal, TEXT("a@x.org"));
	Modal->ChooseGroup(0);
	Type(Modal, TEXT("b@x.org"));
	Type(Modal, TEXT(" c@x.org "));
	TickSlate();
	ASSERT_EQ(Modal->PendingWrap->GetChildrenCount(), 3);
	EXPECT_EQ(Modal->CommitButton->LabelText, TEXT("Add 3"));
	const TSharedPtr<SWidget> Second = FWidgetAutomation::FindWidget(TEXT("AddContactPending1"));
	ASSERT_TRUE(Second.IsValid());
	// The first chip's button takes the first contact; the others keep their order and groups.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddContactRemove0")));
	TickSlate();
	ASSERT_EQ(Modal->PendingContacts.Num(), 2);
	EXPECT_EQ(Modal->PendingContacts[0].Email, TEXT("b@x.org"));
	EXPECT_EQ(Modal->PendingContacts[0].Group, TEXT("Crew"));
	EXPECT_EQ(Modal->CommitButton->LabelText, TEXT("Add 2"));
	EXPECT_EQ(Modal->PendingWrap->GetChildrenCount(), 2);
	// A typed address goes too; then the modal closes.
	Modal->EmailInput->SetText(FText::FromString(TEXT("d@x.org")));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddContactCommit")));
	ASSERT_EQ(Committed.Num(), 3);
	EXPECT_EQ(Committed[2].Email, TEXT("d@x.org"));
	EXPECT_TRUE(bOpenAtCommit) << "the contacts are handed on before the modal hides";
	EXPECT_FALSE(Modal->IsOpen());
}
