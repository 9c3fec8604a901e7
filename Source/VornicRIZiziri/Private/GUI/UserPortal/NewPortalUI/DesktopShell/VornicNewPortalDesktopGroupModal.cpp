/*
 * Runs the dialog in which a contact group is created or changed. OpenForAdd and OpenForEdit fill
 * two pairs of parallel arrays, the offered contacts (ContactNames, ContactKeys) and the chosen
 * members (SelectedNames, SelectedKeys), and hand over to OpenInternal, which fixes the row order,
 * opens the dialog and draws the rows. Rows, toggles and membership tests name a contact by its
 * index in the offered arrays. A press on a row changes the selection and redraws the list; Save
 * closes the dialog and sends the result out through two events.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"

#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopGroupModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Group"), TEXT("Group"));
}

namespace VornicGroupModalKeys
{
	// The keys of the root's contacts that are not blocked, in row order (the order of the names the
	// root offers).
	TArray<FString> Unblocked(const UVornicNewPortalDesktopRoot* Root)
	{
		// With contacts A, B (blocked) and C the result holds the keys of A and C, so index 1
		// means C here and must mean C among the offered names too. A null root gives an empty
		// array, and IsMember then falls back to names.
		TArray<FString> Keys;
		if (Root)
		{
			for (const FVornicNewPortalContact& Contact : Root->Contacts)
			{
				if (!Contact.bBlocked)
				{
					Keys.Add(Contact.Key);
				}
			}
		}
		return Keys;
	}
}

// Starts from an empty selection. The same object serves adding and editing, so members left from
// an earlier opening would be saved into the new group if they were not cleared here.
void UVornicNewPortalDesktopGroupModal::OpenForAdd(const TArray<FString>& Offered)
{
	bEditing = false;
	EditedGroupName.Reset();
	EditedGroupKey.Reset();
	SelectedNames.Reset();
	SelectedKeys.Reset();
	ContactNames = Offered;
	// The keys are a snapshot taken at opening, paired by index with Offered. The caller has to
	// pass the names in the order of the root's unblocked contacts, or a tick would save another
	// contact's key.
	ContactKeys = VornicGroupModalKeys::Unblocked(GetTypedOuter<UVornicNewPortalDesktopRoot>());
	OpenInternal();
}

// Loads the group's members into the selection before the dialog opens. The root's own row decides
// name, key and members when GroupKey matches one; MemberNames is used only when no row matches.
void UVornicNewPortalDesktopGroupModal::OpenForEdit(const FString& GroupKey, const TArray<FString>& MemberNames, const TArray<FString>& Offered)
{
	bEditing = true;
	EditedGroupName.Reset();
	ContactNames = Offered;
	const UVornicNewPortalDesktopRoot* Root = GetTypedOuter<UVornicNewPortalDesktopRoot>();
	ContactKeys = VornicGroupModalKeys::Unblocked(Root);
	EditedGroupKey.Reset();
	SelectedNames.Reset();
	SelectedKeys.Reset();
	// The group is the root's row of that key: a name may stand for two groups.
	const FVornicNewPortalGroup* Found = Root && !GroupKey.IsEmpty() ? Root->Groups.FindByPredicate([&GroupKey](const FVornicNewPortalGroup& Group)
	{
		return Group.Key == GroupKey;
	}) : nullptr;
	if (!Found)
	{
		// No row of the root's: the members go by name alone.
		SelectedNames = MemberNames;
		// One blank key per name keeps SelectedKeys as long as SelectedNames, because
		// ToggleOffered removes from both at the same index. Save leaves blank keys out.
		SelectedKeys.Init(FString(), MemberNames.Num());
	}
	else
	{
		EditedGroupKey = Found->Key;
		EditedGroupName = Found->Name;
		// Members are ticked by their row keys and nothing else: a contact's place among the offered
		// ones says nothing of membership. A key goes with the name beside it when the group lists
		// both alike, else with its row's name (none for a member that no row shows).
		const bool bPaired = Found->MemberKeys.Num() == Found->Members.Num();
		// Two keys with two names pair up by position. Two keys with one name cannot be matched
		// that way, so each name is then looked up through the offered contact that has the key.
		for (int32 Index = 0; Index < Found->MemberKeys.Num(); ++Index)
		{
			const FString& Key = Found->MemberKeys[Index];
			if (bPaired)
			{
				SelectedNames.Add(Found->Members[Index]);
				SelectedKeys.Add(Key);
			}
			else if (!Key.IsEmpty())
			{
				const int32 Row = ContactKeys.IndexOfByKey(Key);
				// A key that no row shows gives INDEX_NONE and so a blank name. The key is still
				// kept, so saving an edit does not drop a member who is not offered, such as a
				// blocked contact.
				SelectedNames.Add(ContactNames.IsValidIndex(Row) ? ContactNames[Row] : FString());
				SelectedKeys.Add(Key);
			}
		}
	}
	OpenInternal();
}

// The compact shell gets a wide, low card (840 by 470) to suit rows set two to a line; otherwise
// the card is narrow and tall (480 by 640).
float UVornicNewPortalDesktopGroupModal::DialogWidth() const
{
	return FVornicNewPortalStyle::IsCompactShell() ? 840.f : 480.f;
}

float UVornicNewPortalDesktopGroupModal::DialogHeight() const
{
	return FVornicNewPortalStyle::IsCompactShell() ? 470.f : 640.f;
}

// Fills DisplayOrder with indices into ContactNames. When editing four contacts of whom 1 and 3
// are members, the first pass adds 1 and 3 and the second adds 0 and 2, giving 1, 3, 0, 2. It runs
// once per opening, so a row keeps its place when it is ticked or unticked.
void UVornicNewPortalDesktopGroupModal::RebuildOrder()
{
	DisplayOrder.Reset();
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		for (int32 Index = 0; Index < ContactNames.Num(); ++Index)
		{
			// Adding lists everyone in one pass; editing lists the members in the first.
			const bool bFirstPass = Pass == 0;
			if (!bEditing ? bFirstPass : IsMember(Index) == bFirstPass)
			{
				DisplayOrder.Add(Index);
			}
		}
	}
}

// Shared end of both openings. The selection must be filled before this runs, since the order and
// the ticks are read from it.
void UVornicNewPortalDesktopGroupModal::OpenInternal()
{
	RebuildOrder();
	OpenDialog();
	SetTitle(bEditing ? VornicNewPortalLoc(TEXT("EditGroup"), TEXT("Edit Group")) : VornicNewPortalLoc(TEXT("AddGroup"), TEXT("Add Group")));
	if (NameInput)
	{
		NameInput->SetText(FText::FromString(bEditing ? EditedGroupName : FString()));
	}
	// Cleared along with the field, so that a search from an earlier opening does not hide rows in
	// the drawing below.
	SearchText.Reset();
	if (SearchInput)
	{
		SearchInput->SetText(FText::GetEmpty());
	}
	if (SaveButton)
	{
		SaveButton->SetLabel(bEditing ? VornicNewPortalLoc(TEXT("Save"), TEXT("Save")) : VornicNewPortalLoc(TEXT("Add"), TEXT("Add")));
	}
	RebuildContactRows();
}

void UVornicNewPortalDesktopGroupModal::BuildContent()
{
	using FStyle = FVornicNewPortalStyle;
	if (TitleText)
	{
		TitleText->SetColorAndOpacity(FSlateColor(FStyle::Accent()));
	}
	// A framed field: the glyph, then the portal's borderless field look filling the frame.
	auto FramedField = [this](const FName& Glyph, const FString& Hint, const TCHAR* Name) -> UEditableTextBox*
	{
		UBorder* Frame = NewPaddedRoundedBorder(FStyle::Surface(), 11.f, FStyle::Border(0.10f), 1.f, FMargin(13.f, 11.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		UEditableTextBox* Field = NewWidget<UEditableTextBox>(Name);
		// Without its frame or row the field is still returned, but it is not placed in the
		// dialog. Callers have to check for null only.
		if (!Frame || !Row || !Field)
		{
			return Field;
		}
		Frame->SetContent(Row);
		AddTo(Row, NewIcon(Glyph, 16.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		Field->SetHintText(FText::FromString(Hint));
		Field->SetWidgetStyle(FStyle::FieldStyle(13.f, FStyle::Text(), FStyle::Text()));
		AddTo(Row, Field, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(ContentBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
		return Field;
	};
	NameInput = FramedField(TEXT("user-plus"), VornicNewPortalLoc(TEXT("GroupName"), TEXT("Group Name")), TEXT("GroupNameInput"));
	AddTo(ContentBox, NewText(VornicNewPortalLoc(TEXT("SelectContacts"), TEXT("Select Contacts")), 12.f, FStyle::Text3(), TEXT("Bold")), HAlign_Left,
		VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	SearchInput = FramedField(TEXT("search"), VornicNewPortalLoc(TEXT("SearchContacts"), TEXT("Search contacts")), TEXT("GroupSearchInput"));
	if (SearchInput)
	{
		SearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopGroupModal::HandleSearchChanged);
	}
	// The rows scroll in the height the fixed card leaves them.
	UScrollBox* List = NewScrollBox(Orient_Vertical, TEXT("GroupContactList"));
	ContactRowsBox = NewWidget<UVerticalBox>(TEXT("GroupContactRows"));
	if (List && ContactRowsBox)
	{
		List->AddChild(ContactRowsBox);
		AddTo(ContentBox, List, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 14.f), 1.f);
	}
	SaveButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("GroupSave"));
	if (SaveButton)
	{
		// The label is provisional; OpenInternal sets Add or Save to fit the mode.
		SaveButton->Configure(VornicNewPortalLoc(TEXT("Add"), TEXT("Add")), EVornicNewPortalTextButtonVariant::Primary, NAME_None, 15.f, 13, FMargin(22.f, 12.f),
			0.f, HAlign_Center, NAME_None);
		SaveButton->OnClicked.AddWeakLambda(this, [this]() { PressSave(); });
		AddTo(ContentBox, SaveButton, HAlign_Fill, VAlign_Top);
	}
}

// The key decides whenever the contact has one, so of two contacts with the same name only the
// real member is ticked. Names are compared, ignoring case, only for a contact without a key.
bool UVornicNewPortalDesktopGroupModal::IsMember(int32 Index) const
{
	const FString Key = ContactKeys.IsValidIndex(Index) ? ContactKeys[Index] : FString();
	if (!Key.IsEmpty())
	{
		return SelectedKeys.Contains(Key);
	}
	return ContactNames.IsValidIndex(Index) && SelectedNames.ContainsByPredicate([&](const FString& Name) { return Name.Equals(ContactNames[Index], ESearchCase::IgnoreCase); });
}

void UVornicNewPortalDesktopGroupModal::HandleSearchChanged(const FText& Text)
{
	SearchText = Text.ToString();
	RebuildContactRows();
}

void UVornicNewPortalDesktopGroupModal::RebuildContactRows()
{
	using FStyle = FVornicNewPortalStyle;
	// ShownRows lists the contact indices drawn, in drawn order. It is emptied even when there is
	// no box to draw in, so it does not report rows of an earlier drawing.
	ShownRows.Reset();
	if (!ContactRowsBox)
	{
		return;
	}
	ContactRowsBox->ClearChildren();
	const FString Query = SearchText.TrimStartAndEnd();
	TWeakObjectPtr<UVornicNewPortalDesktopGroupModal> WeakThis(this);
	// On the compact shell rows go two to a line; an odd last row shares its line with an empty cell.
	const bool bPairs = FStyle::IsCompactShell();
	UHorizontalBox* Pair = nullptr;
	for (const int32 Index : DisplayOrder)
	{
		if (!ContactNames.IsValidIndex(Index))
		{
			continue;
		}
		const FString& Name = ContactNames[Index];
		if (!Query.IsEmpty() && !Name.Contains(Query, ESearchCase::IgnoreCase))
		{
			continue;
		}
		// The row's look lets the pointer through to a full-size text button with an empty label under it.
		UOverlay* Row = NewWidget<UOverlay>(*FString::Printf(TEXT("GroupContactRow%d"), Index));
		UVornicNewPortalTextButton* Press =
			CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), *FString::Printf(TEXT("GroupContactPress%d"), Index));
		UBorder* Look = NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 8.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		USizeBox* TickSize = NewWidget<USizeBox>();
		const bool bTicked = IsMember(Index);
		UBorder* Tick = bTicked ? NewRoundedBorder(FStyle::Accent(), 6.f, FStyle::Accent(), 1.f)
								: NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::AccentA(0.35f), 1.5f);
		USizeBox* AvatarSize = NewWidget<USizeBox>();
		UBorder* Avatar = NewRoundedBorder(FStyle::AvatarBg(), 14.f, FLinearColor::Transparent, 0.f);
		if (!Row || !Press || !Look || !Line || !TickSize || !Tick || !AvatarSize || !Avatar)
		{
			continue;
		}
		Press->CornerRadiusOverride = 10.f;
		Press->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 14.f, 12, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		AddTo(Row, Press, HAlign_Fill, VAlign_Fill);
		Look->SetContent(Line);
		Look->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Row, Look, HAlign_Fill, VAlign_Fill);
		TickSize->SetWidthOverride(20.f);
		TickSize->SetHeightOverride(20.f);
		TickSize->SetContent(Tick);
		Tick->SetHorizontalAlignment(HAlign_Center);
		Tick->SetVerticalAlignment(VAlign_Center);
		if (bTicked)
		{
			Tick->SetContent(NewIcon(TEXT("check"), 12.f, FStyle::OnAccent()));
		}
		AddTo(Line, TickSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Line, NewDivider(1.5f, 20.f, 0.1f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AvatarSize->SetWidthOverride(28.f);
		AvatarSize->SetHeightOverride(28.f);
		AvatarSize->SetContent(Avatar);
		Avatar->SetHorizontalAlignment(HAlign_Center);
		Avatar->SetVerticalAlignment(VAlign_Center);
		Avatar->SetContent(NewText(Name.Left(1).ToUpper(), 12.f, FStyle::Text1(), TEXT("Bold")));
		AddTo(Line, AvatarSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Line, ClipWithEllipsis(NewText(Name, 13.f, FStyle::Text(), TEXT("Bold"))), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		// The lambda holds the contact's index, not its place in the list, so a search or the
		// member-first order does not change whom a press toggles.
		Press->OnClicked.AddLambda([WeakThis, Index]()
		{
			if (UVornicNewPortalDesktopGroupModal* Self = WeakThis.Get())
			{
				Self->ToggleOffered(Index);
				Self->RebuildContactRows();
			}
		});
		if (!bPairs)
		{
			AddTo(ContactRowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
		}
		else
		{
			// The count is read before this row is added: 0, 2 and 4 open a new line, 1 and 3 join
			// the open one. A row skipped above is not counted and leaves no gap in the pairs.
			const bool bFirstOfPair = ShownRows.Num() % 2 == 0;
			if (bFirstOfPair)
			{
				Pair = NewWidget<UHorizontalBox>();
				AddTo(ContactRowsBox, Pair, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
			}
			AddTo(Pair, Row, HAlign_Fill, VAlign_Top, FMargin(bFirstOfPair ? 0.f : 4.f, 0.f, bFirstOfPair ? 4.f : 0.f, 0.f), 1.f);
		}
		ShownRows.Add(Index);
	}
	// With five rows shown the last line holds one; the empty cell takes the other half, or that
	// row would stretch over the full width.
	if (bPairs && Pair && ShownRows.Num() % 2 == 1)
	{
		AddTo(Pair, NewWidget<USizeBox>(), HAlign_Fill, VAlign_Top, FMargin(4.f, 0.f, 0.f, 0.f), 1.f);
	}
}

void UVornicNewPortalDesktopGroupModal::PressSave()
{
	Save(NameInput ? NameInput->GetText().ToString() : FString());
}

// Flips one offered contact in or out of the selection, found by key, or by name when it has no
// key. It changes data only; the press handler redraws the rows afterwards.
void UVornicNewPortalDesktopGroupModal::ToggleOffered(int32 Index)
{
	if (!ContactNames.IsValidIndex(Index))
	{
		return;
	}
	const FString Key = ContactKeys.IsValidIndex(Index) ? ContactKeys[Index] : FString();
	const int32 At = Key.IsEmpty() ? SelectedNames.IndexOfByKey(ContactNames[Index]) : SelectedKeys.IndexOfByKey(Key);
	if (At != INDEX_NONE)
	{
		// Both arrays lose the same index, which keeps each remaining name beside its key.
		SelectedNames.RemoveAt(At);
		if (SelectedKeys.IsValidIndex(At))
		{
			SelectedKeys.RemoveAt(At);
		}
	}
	else
	{
		SelectedNames.Add(ContactNames[Index]);
		SelectedKeys.Add(Key);
	}
}

bool UVornicNewPortalDesktopGroupModal::Save(const FString& InName)
{
	// A blank name saves nothing; the dialog stays open.
	const FString Name = InName.TrimStartAndEnd();
	if (Name.IsEmpty())
	{
		return false;
	}
	FVornicNewPortalPeopleAction Action;
	Action.Action = TEXT("Groups.Saved");
	// An empty key goes out for a new group, and also for an edited one that had no row in the
	// root.
	Action.GroupKey = bEditing ? EditedGroupKey : FString();
	Action.Text = Name;
	for (const FString& Key : SelectedKeys)
	{
		if (!Key.IsEmpty())
		{
			Action.Keys.Add(Key);
		}
	}
	const FString OldName = bEditing ? EditedGroupName : FString();
	// The names are copied and the action is filled before closing, so a handler that opens the
	// dialog again, which resets the selection, cannot alter what is sent.
	const TArray<FString> Names = SelectedNames;
	Close();
	OnGroupSaved.Broadcast(OldName, Name, Names);
	OnGroupSavedKeyed.Broadcast(Action);
	return true;
}
