/*
 * Lets the user collect several e-mail addresses, each with an optional group, and hands them over
 * in one go. Open resets the state and refreshes the widgets; Enter or the commit button moves the
 * typed address into the pending list, shown as removable chips. PendingContacts and PendingGroups
 * run in parallel, as do GroupNames and, once a desktop root is found, GroupKeys, so an index must
 * mean the same entry in both. Changes to the pending list are followed by RebuildPendingChips and
 * UpdateCommitButton, and changes to the group choice by RefreshGroupRow. PressCommit sends the
 * list twice, first with group names and then with group keys, and closes the dialog.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

namespace VornicNewPortalAddContact
{
	using FStyle = FVornicNewPortalStyle;

	// The text box look of the modal's fields: no background of its own (the frame draws it).
	FEditableTextBoxStyle FieldLook(float Size) { return FStyle::FieldStyle(Size, FStyle::Text(), FStyle::Text()); }
}

using namespace VornicNewPortalAddContact;

FString UVornicNewPortalDesktopAddContactModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AddContact"), TEXT("Add Contact"));
}

// Builds the title and the close button. If either the row or the button can't be created, the
// column gets no header and TitleText is not set here.
void UVornicNewPortalDesktopAddContactModal::BuildHeader(UVerticalBox* Column)
{
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UVornicNewPortalIconButton* Close = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("AddContactClose"));
	if (!Header || !Close)
	{
		return;
	}
	TitleText = NewHeading(DialogTitle(), 18.f, FStyle::Accent(), TEXT("AddContactTitle"));
	AddTo(Header, TitleText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	Close->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 30.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// AddLambda does not track the lifetime of what it captures, so the handler holds a weak
	// pointer and tests it before use. The other click handlers in this file do the same.
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	Close->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } });
	// The negative margins pull the button towards the corner: 20 - 6 leaves 14 above it and 22 -
	// 8 leaves 14 at its right, counted with the header's own margins below.
	AddTo(Header, Close, HAlign_Right, VAlign_Top, FMargin(0.f, -6.f, -8.f, 0.f));
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(22.f, 20.f, 22.f, 6.f));
}

// Fills the body from top to bottom in call order: e-mail field, group row, chips. The footer goes
// into its own box. The three refresh calls at the end need the widgets to exist, so they come
// last.
void UVornicNewPortalDesktopAddContactModal::BuildContent()
{
	// The e-mail field: an accent-outlined frame with the "mail" glyph around the portal's field look.
	UBorder* EmailFrame = NewPaddedRoundedBorder(FStyle::Surface(), 11.f, FStyle::AccentA(0.4f), 1.f, FMargin(13.f, 11.f), TEXT("AddContactEmailFrame"));
	UHorizontalBox* EmailRow = NewWidget<UHorizontalBox>();
	EmailInput = NewWidget<UEditableTextBox>(TEXT("AddContactEmail"));
	// Without the e-mail field the rest is skipped too: no group row, chips or footer are built.
	if (!EmailFrame || !EmailRow || !EmailInput)
	{
		return;
	}
	EmailFrame->SetContent(EmailRow);
	AddTo(EmailRow, NewIcon(TEXT("mail"), 17.f, FStyle::Accent()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	EmailInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Email"), TEXT("Email"))));
	EmailInput->SetWidgetStyle(FieldLook(13.f));
	EmailInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopAddContactModal::HandleEmailCommitted);
	AddTo(EmailRow, EmailInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(ContentBox, EmailFrame, HAlign_Fill, VAlign_Top);
	BuildGroupRow();
	PendingWrap = NewWidget<UWrapBox>(TEXT("AddContactPending"));
	if (PendingWrap)
	{
		PendingWrap->SetInnerSlotPadding(FVector2D(7.f, 7.f));
		AddTo(ContentBox, PendingWrap, HAlign_Fill, VAlign_Top, FMargin(0.f, 14.f, 0.f, 0.f));
	}
	BuildFooter();
	RefreshGroupRow();
	RebuildPendingChips();
	UpdateCommitButton();
}

// Builds the "Add to Group" tick at the left and the chip that opens the group menu at the right.
// All nine widgets are checked before anything is attached; on failure the row is left out, and
// the null checks in RefreshGroupRow and the menu methods cope with the missing parts.
void UVornicNewPortalDesktopAddContactModal::BuildGroupRow()
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("AddContactGroupRow"));
	UOverlay* Toggle = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Catcher =
		CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("AddContactToGroup"));
	UHorizontalBox* Look = NewWidget<UHorizontalBox>();
	USizeBox* BoxSize = NewWidget<USizeBox>();
	GroupCheckBox = NewWidget<UBorder>(TEXT("AddContactGroupCheck"));
	GroupMenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>(TEXT("AddContactGroupAnchor"));
	GroupChip = NewWidget<UButton>(TEXT("AddContactGroupChip"));
	UHorizontalBox* ChipLine = NewWidget<UHorizontalBox>();
	if (!Row || !Toggle || !Catcher || !Look || !BoxSize || !GroupCheckBox || !GroupMenuAnchor || !GroupChip || !ChipLine)
	{
		return;
	}
	// The tick and its label draw over an invisible button that takes the clicks.
	Catcher->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 12, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	Catcher->bTransparent = true;
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	Catcher->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->ToggleAddToGroup(); } });
	// Added before Look, so it lies underneath in the overlay and fills the whole area of the tick
	// and its label.
	AddTo(Toggle, Catcher, HAlign_Fill, VAlign_Fill);
	BoxSize->SetWidthOverride(20.f);
	BoxSize->SetHeightOverride(20.f);
	BoxSize->SetContent(GroupCheckBox);
	GroupCheckBox->SetPadding(FMargin(0.f));
	GroupCheckBox->SetHorizontalAlignment(HAlign_Center);
	GroupCheckBox->SetVerticalAlignment(VAlign_Center);
	GroupCheckIcon = NewIcon(TEXT("check"), 12.f, FStyle::OnAccent(), TEXT("AddContactGroupTick"));
	GroupCheckBox->SetContent(GroupCheckIcon);
	AddTo(Look, BoxSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Look, NewText(VornicNewPortalLoc(TEXT("AddToGroup"), TEXT("Add to Group")), 12.f, FStyle::Text3(), TEXT("Bold")), HAlign_Left, VAlign_Center);
	// Lets clicks on the tick and the label fall through to the catcher below; with plain
	// visibility they could stop here.
	Look->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Toggle, Look, HAlign_Left, VAlign_Center);
	AddTo(Row, Toggle, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));

	GroupMenuAnchor->SetPlacement(MenuPlacement_ComboBox);
	// The anchor asks this handler for the menu's content, so the menu is not built along with the
	// dialog.
	GroupMenuAnchor->OnGetMenuContentEvent.BindDynamic(this, &UVornicNewPortalDesktopAddContactModal::HandleGetGroupMenu);
	GroupChip->SetStyle(FStyle::OutlinedButtonStyle(10.f));
	// Starts empty; RefreshGroupRow puts in the group name or the "No groups" text. A long name is
	// cut with an ellipsis so that the chevron keeps its place.
	GroupChipText = ClipWithEllipsis(NewText(FString(), 12.f, FStyle::Text3(), TEXT("Bold"), TEXT("AddContactGroupChipText")));
	AddTo(ChipLine, GroupChipText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(ChipLine, NewIcon(TEXT("chevron-down"), 12.f, FStyle::Text5()), HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	GroupChip->AddChild(ChipLine);
	// The slot exists only after AddChild, so padding and alignment can't be set any earlier.
	if (UButtonSlot* Slot = Cast<UButtonSlot>(ChipLine->Slot))
	{
		Slot->SetPadding(FMargin(12.f, 8.f));
		Slot->SetHorizontalAlignment(HAlign_Fill);
	}
	GroupChip->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopAddContactModal::HandleGroupChipClicked);
	// The anchor wraps the chip, so the menu is placed against the chip and not against the whole
	// row.
	GroupMenuAnchor->AddChild(GroupChip);
	AddTo(Row, GroupMenuAnchor, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(ContentBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 14.f, 0.f, 0.f));
}

// Builds the rule and the centred commit button. If creation fails, the footer stays empty;
// UpdateCommitButton checks for a missing button.
void UVornicNewPortalDesktopAddContactModal::BuildFooter()
{
	USizeBox* MinWidth = NewWidget<USizeBox>();
	CommitButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("AddContactCommit"));
	if (!MinWidth || !CommitButton)
	{
		return;
	}
	CommitButton->Configure(CommitLabel(), EVornicNewPortalTextButtonVariant::Primary, TEXT("user-plus"), 15.f, 13, FMargin(26.f, 12.f, 26.f, 12.f), 0.f,
		HAlign_Center, NAME_None);
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	CommitButton->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PressCommit(); } });
	// A minimum, not a fixed width: short labels such as "Add" and "Add 3" get the same button
	// size, while a longer translation can still widen it.
	MinWidth->SetMinDesiredWidth(200.f);
	MinWidth->SetContent(CommitButton);
	AddTo(FooterBox, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(FooterBox, MinWidth, HAlign_Center, VAlign_Top, FMargin(22.f, 14.f, 22.f, 20.f));
}

// State ---------------------------------------------------------------------------------------------

void UVornicNewPortalDesktopAddContactModal::Open(const TArray<FString>& InGroupNames)
{
	// Set first, because the key lookup below walks GroupNames.
	GroupNames = InGroupNames;
	// The root lists its groups in row order; their keys follow the same order.
	GroupKeys.Reset();
	if (const UVornicNewPortalDesktopRoot* Root = GetTypedOuter<UVornicNewPortalDesktopRoot>())
	{
		for (const FString& Name : GroupNames)
		{
			// Skipping keys already taken tells groups of the same name apart. With rows Team/k1
			// and Team/k2, the first "Team" takes k1; the second finds k1 in GroupKeys, passes
			// over it and takes k2.
			const FVornicNewPortalGroup* Group = Root->Groups.FindByPredicate([&Name, this](const FVornicNewPortalGroup& Row)
			{
				return Row.Name == Name && !GroupKeys.Contains(Row.Key);
			});
			// A name with no match still adds an empty key. Leaving it out would shift later keys
			// against GroupNames and send contacts to the wrong group.
			GroupKeys.Add(Group ? Group->Key : FString());
		}
	}
	// The first group is preselected so that the chip has a name to show, but it applies to
	// nothing until the box is ticked.
	SelectedGroup = GroupNames.Num() > 0 ? 0 : INDEX_NONE;
	bAddToGroup = false;
	GroupSearchText.Reset();
	PendingContacts.Reset();
	PendingGroups.Reset();
	OpenDialog();
	if (EmailInput)
	{
		EmailInput->SetText(FText::GetEmpty());
	}
	CloseGroupMenu();
	// These three calls bring the widgets in line with the state reset above; without them the
	// chips and count of the previous use would remain.
	RefreshGroupRow();
	RebuildPendingChips();
	UpdateCommitButton();
}

// Queues the address when Enter is pressed. A text box also commits when it loses focus, and that
// must not queue a half-typed address, hence the test on the commit method.
void UVornicNewPortalDesktopAddContactModal::HandleEmailCommitted(const FText& Text, ETextCommit::Type CommitMethod)
{
	(void)Text;
	if (CommitMethod != ETextCommit::OnEnter)
	{
		return;
	}
	QueuePendingEmail();
	if (EmailInput)
	{
		// Puts the cursor back into the field so that the next address can be typed straight away.
		EmailInput->SetKeyboardFocus();
	}
}

// Moves the typed address, trimmed, into the pending list. Blank text changes nothing. Entries are
// not compared with each other, so the same address entered twice makes two chips.
void UVornicNewPortalDesktopAddContactModal::QueuePendingEmail()
{
	const FString Email = EmailInput ? EmailInput->GetText().ToString().TrimStartAndEnd() : FString();
	if (Email.IsEmpty())
	{
		return;
	}
	// A non-empty Email proves that EmailInput is not null, so no further check is needed here.
	EmailInput->SetText(FText::GetEmpty());
	// The group is fixed at this moment; a later change of the tick or the choice leaves queued
	// contacts alone. With groups {Work, Home} and SelectedGroup 1, a ticked box gives index 1 and
	// the name "Home", an unticked one INDEX_NONE and an empty name.
	const int32 Group = bAddToGroup && GroupNames.IsValidIndex(SelectedGroup) ? SelectedGroup : INDEX_NONE;
	FVornicNewPortalNewContact& Added = PendingContacts.AddDefaulted_GetRef();
	Added.Email = Email;
	Added.Group = Group == INDEX_NONE ? FString() : GroupNames[Group];
	// One index is added per contact, even INDEX_NONE, to keep both lists the same length. The
	// index is what finds the key later, since names may repeat.
	PendingGroups.Add(Group);
	RebuildPendingChips();
	UpdateCommitButton();
}

void UVornicNewPortalDesktopAddContactModal::ToggleAddToGroup()
{
	bAddToGroup = !bAddToGroup;
	// Unticking disables the chip, so a menu still hanging from it is closed as well.
	CloseGroupMenu();
	RefreshGroupRow();
}

// Takes a position in GroupNames, as captured by a menu row. Choosing a group also ticks the box,
// so the choice takes effect for the next queued address. An index out of range is ignored.
void UVornicNewPortalDesktopAddContactModal::ChooseGroup(int32 Index)
{
	if (!GroupNames.IsValidIndex(Index))
	{
		return;
	}
	SelectedGroup = Index;
	bAddToGroup = true;
	RefreshGroupRow();
	CloseGroupMenu();
}

// Drops one entry from both lists at the same index. Later entries move down, for example entry 2
// becomes 1 when 0 is removed, so the chips must be rebuilt to capture the new indexes.
void UVornicNewPortalDesktopAddContactModal::RemovePending(int32 Index)
{
	if (!PendingContacts.IsValidIndex(Index))
	{
		return;
	}
	PendingContacts.RemoveAt(Index);
	PendingGroups.RemoveAt(Index);
	RebuildPendingChips();
	UpdateCommitButton();
}

// Gives "Add" for an empty list and the count otherwise, such as "Add 3". The number goes in at
// {0}, so a translation can place it anywhere in the phrase.
FString UVornicNewPortalDesktopAddContactModal::CommitLabel() const
{
	return PendingContacts.Num() == 0 ? VornicNewPortalLoc(TEXT("Add"), TEXT("Add"))
									  : VornicNewPortalLoc(TEXT("AddCount"), TEXT("Add {0}")).Replace(TEXT("{0}"), *FString::FromInt(PendingContacts.Num()));
}

void UVornicNewPortalDesktopAddContactModal::UpdateCommitButton()
{
	if (CommitButton)
	{
		CommitButton->SetLabel(CommitLabel());
	}
}

void UVornicNewPortalDesktopAddContactModal::PressCommit()
{
	// Takes in an address that was typed but not confirmed with Enter, so it is not lost on
	// commit.
	QueuePendingEmail();
	// With nothing to add, no event is sent and the dialog stays open.
	if (PendingContacts.Num() == 0)
	{
		return;
	}
	// A copy is broadcast, so a listener that reopens or changes this dialog can't alter the list
	// while it is being sent.
	const TArray<FVornicNewPortalNewContact> Contacts = PendingContacts;
	TArray<FVornicNewPortalNewContact> Keyed = Contacts;
	for (int32 Index = 0; Index < Keyed.Num(); ++Index)
	{
		// Turns the stored group index into a key. With PendingGroups {1, INDEX_NONE} and
		// GroupKeys {k0, k1}, the contacts get "k1" and an empty string. An empty Group therefore
		// means either no group or no known key.
		const int32 Group = PendingGroups.IsValidIndex(Index) ? PendingGroups[Index] : INDEX_NONE;
		Keyed[Index].Group = GroupKeys.IsValidIndex(Group) ? GroupKeys[Group] : FString();
	}
	// Both events carry the same contacts in the same order and differ only in Group: the name
	// here, the key in the next one.
	OnContactsCommitted.Broadcast(Contacts);
	OnCommitKeyed.Broadcast(Keyed);
	Close();
}

// Group row, chips and menu ---------------------------------------------------------------------------

void UVornicNewPortalDesktopAddContactModal::RefreshGroupRow()
{
	if (GroupCheckBox)
	{
		GroupCheckBox->SetBrush(bAddToGroup ? FStyle::RoundedBox(FStyle::Accent(), 6.f) : FStyle::RoundedBox(FLinearColor::Transparent, 6.f, FStyle::AccentA(0.45f), 1.5f));
	}
	if (GroupCheckIcon)
	{
		GroupCheckIcon->SetVisibility(bAddToGroup ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	const bool bHasGroups = GroupNames.Num() > 0;
	if (GroupChipText)
	{
		// With no groups the chip says so. Ticking the box is still possible then, but
		// QueuePendingEmail finds no valid index and leaves the contact without a group.
		GroupChipText->SetText(FText::FromString(bHasGroups ? GetSelectedGroupName() : VornicNewPortalLoc(TEXT("NoGroups"), TEXT("No groups"))));
		GroupChipText->SetColorAndOpacity(FSlateColor(bAddToGroup ? FStyle::Text2() : FStyle::Text7()));
	}
	if (GroupChip)
	{
		// The chip reacts only when the box is ticked and there is something to choose;
		// HandleGroupChipClicked tests the same two conditions.
		GroupChip->SetIsEnabled(bAddToGroup && bHasGroups);
	}
}

// Throws all chips away and makes them anew from PendingContacts. This keeps the index held by
// each remove button equal to the entry's place in the list.
void UVornicNewPortalDesktopAddContactModal::RebuildPendingChips()
{
	if (!PendingWrap)
	{
		return;
	}
	PendingWrap->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	for (int32 Index = 0; Index < PendingContacts.Num(); ++Index)
	{
		const FVornicNewPortalNewContact& Pending = PendingContacts[Index];
		UBorder* Chip = NewPaddedRoundedBorder(FStyle::AccentA(0.1f), 8.f, FStyle::AccentA(0.35f), 1.f, FMargin(10.f, 5.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		UVornicNewPortalIconButton* Remove = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(),
			FName(*FString::Printf(TEXT("AddContactRemove%d"), Index)));
		// Skips just this chip; its contact stays pending and is still committed.
		if (!Chip || !Row || !Remove)
		{
			continue;
		}
		Chip->SetContent(Row);
		// Shows the address alone, or the address, a middle dot and the group name when a group
		// was chosen.
		const FString Label = Pending.Group.IsEmpty() ? Pending.Email : FString::Printf(TEXT("%s \u00B7 %s"), *Pending.Email, *Pending.Group);
		AddTo(Row, NewText(Label, 11.f, FStyle::Text2(), TEXT("Bold"), *FString::Printf(TEXT("AddContactPending%d"), Index)), HAlign_Left, VAlign_Center);
		Remove->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 16.f, 10.f, VornicNewPortalLoc(TEXT("Remove"), TEXT("Remove")));
		// Index is captured by value, as the loop variable is gone by the time of the click.
		Remove->OnClicked.AddLambda([WeakThis, Index]() { if (WeakThis.IsValid()) { WeakThis->RemovePending(Index); } });
		AddTo(Row, Remove, HAlign_Left, VAlign_Center, FMargin(4.f, 0.f, 0.f, 0.f));
		PendingWrap->AddChildToWrapBox(Chip);
	}
	// Collapsing the empty box also removes its top margin, so no gap is left under the group row.
	PendingWrap->SetVisibility(PendingContacts.Num() > 0 ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
}

bool UVornicNewPortalDesktopAddContactModal::IsGroupMenuOpen() const
{
	return GroupMenuAnchor && GroupMenuAnchor->IsMenuOpen();
}

void UVornicNewPortalDesktopAddContactModal::CloseGroupMenu()
{
	// A true result also proves that GroupMenuAnchor is not null, which makes the call below
	// valid.
	if (IsGroupMenuOpen())
	{
		GroupMenuAnchor->Close();
	}
}

void UVornicNewPortalDesktopAddContactModal::HandleGroupChipClicked()
{
	if (bAddToGroup && GroupNames.Num() > 0 && GroupMenuAnchor)
	{
		// A second click on the chip closes the menu again; true gives the menu focus when it
		// opens.
		GroupMenuAnchor->ToggleOpen(true);
	}
}

// Rebuilds the rows but not the search field, so the user keeps focus and cursor while typing.
void UVornicNewPortalDesktopAddContactModal::HandleGroupSearchChanged(const FText& Text)
{
	GroupSearchText = Text.ToString();
	RebuildGroupMenu();
}

// Builds the content of the group menu for the anchor: a search field above a scrolling list.
// GroupSearchInput and GroupMenuBox are pointed at the new widgets, which later searches then work
// on. Returns null, and so no content, if a part can't be created.
UWidget* UVornicNewPortalDesktopAddContactModal::HandleGetGroupMenu()
{
	// The search field is created empty, so the filter kept from an earlier opening must go too,
	// or rows would be missing for no visible reason.
	GroupSearchText.Reset();
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	USizeBox* Size = NewWidget<USizeBox>();
	UBorder* Panel = NewPaddedRoundedBorder(FStyle::Surface2(), 12.f, FStyle::Border(0.12f), 1.f, FMargin(7.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UBorder* Search = NewPaddedRoundedBorder(FStyle::Surface(), 9.f, FStyle::Border(0.10f), 1.f, FMargin(10.f, 7.f));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	GroupSearchInput = NewWidget<UEditableTextBox>(TEXT("AddContactGroupSearch"));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	GroupMenuBox = NewWidget<UVerticalBox>(TEXT("AddContactGroupMenu"));
	if (!Host || !Size || !Panel || !Column || !Search || !SearchRow || !GroupSearchInput || !Scroll || !GroupMenuBox)
	{
		return nullptr;
	}
	Host->Content = Size;
	Size->SetMinDesiredWidth(300.f);
	// Caps the panel's height; a longer list scrolls inside it while the search field stays in
	// view.
	Size->SetMaxDesiredHeight(360.f);
	Size->SetContent(Panel);
	Panel->SetContent(Column);
	Search->SetContent(SearchRow);
	AddTo(SearchRow, NewIcon(TEXT("search"), 13.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	GroupSearchInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Search"), TEXT("Search"))));
	GroupSearchInput->SetWidgetStyle(FieldLook(12.f));
	GroupSearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopAddContactModal::HandleGroupSearchChanged);
	AddTo(SearchRow, GroupSearchInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Column, Search, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
	AddTo(Scroll, GroupMenuBox, HAlign_Fill, VAlign_Top);
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	// Fills the list before it is handed over, so the menu opens with its rows in place.
	RebuildGroupMenu();
	return Host;
}

// Lists the groups whose name contains the search text, ignoring case and outer spaces: " wo "
// finds "Work". An empty search lists them all, and a search without a match leaves the list
// empty.
void UVornicNewPortalDesktopAddContactModal::RebuildGroupMenu()
{
	if (!GroupMenuBox)
	{
		return;
	}
	GroupMenuBox->ClearChildren();
	const FString Query = GroupSearchText.TrimStartAndEnd();
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	for (int32 Index = 0; Index < GroupNames.Num(); ++Index)
	{
		const FString& Name = GroupNames[Index];
		if (!Query.IsEmpty() && !Name.Contains(Query, ESearchCase::IgnoreCase))
		{
			continue;
		}
		const bool bSelected = Index == SelectedGroup;
		UOverlay* Row = NewWidget<UOverlay>();
		UVornicNewPortalTextButton* Catcher = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(),
			FName(*FString::Printf(TEXT("AddContactGroupRow%d"), Index)));
		UBorder* Body = NewPaddedRoundedBorder(FLinearColor::Transparent, 8.f, FLinearColor::Transparent, 0.f, FMargin(11.f, 9.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		if (!Row || !Catcher || !Body || !Line)
		{
			continue;
		}
		Catcher->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 12, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		Catcher->bTransparent = true;
		// Index is the position in GroupNames, not the visible row. If the filter leaves just the
		// third group, its row still passes 2, which is what ChooseGroup expects.
		Catcher->OnClicked.AddLambda([WeakThis, Index]() { if (WeakThis.IsValid()) { WeakThis->ChooseGroup(Index); } });
		AddTo(Row, Catcher, HAlign_Fill, VAlign_Fill);
		AddTo(Line, ClipWithEllipsis(NewText(Name, 12.f, bSelected ? FStyle::Text1() : FStyle::Text4(), TEXT("Bold"))), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (bSelected)
		{
			AddTo(Line, NewIcon(TEXT("check"), 13.f, FStyle::Accent(), TEXT("AddContactGroupChosen")), HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
		Body->SetContent(Line);
		// The body lies over the catcher, so it must let the mouse through for a click anywhere on
		// the row to choose the group.
		Body->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
		AddTo(GroupMenuBox, Row, HAlign_Fill, VAlign_Top);
	}
}
