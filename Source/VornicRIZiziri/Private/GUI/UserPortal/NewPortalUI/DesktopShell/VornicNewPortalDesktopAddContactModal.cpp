#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopAddContactModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AddContacts"), TEXT("Add contacts"));
}

void UVornicNewPortalDesktopAddContactModal::BuildContent()
{
	// The e-mail field: an accent-outlined frame with the "mail" glyph around the portal's field look.
	using FStyle = FVornicNewPortalStyle;
	UBorder* EmailFrame = NewRoundedBorder(FStyle::Surface(), 11.f, FStyle::AccentA(0.4f), 1.f, FMargin(13.f, 11.f), TEXT("AddContactEmailFrame"));
	UHorizontalBox* EmailRow = NewWidget<UHorizontalBox>();
	EmailInput = NewWidget<UEditableTextBox>(TEXT("AddContactEmail"));
	if (!EmailFrame || !EmailRow || !EmailInput)
	{
		return;
	}
	EmailFrame->SetContent(EmailRow);
	AddTo(EmailRow, NewIcon(TEXT("mail"), 17.f, FStyle::Accent()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	EmailInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Email"), TEXT("Email"))));
	EmailInput->SetWidgetStyle(FStyle::FieldStyle(13.f, FStyle::Text(), FStyle::Text()));
	EmailInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopAddContactModal::HandleEmailCommitted);
	AddTo(EmailRow, EmailInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(ContentBox, EmailFrame, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f));
	TWeakObjectPtr<UVornicNewPortalDesktopAddContactModal> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, AddButton(TEXT("AddContactQueue"), VornicNewPortalLoc(TEXT("AddToList"), TEXT("Add to list")), false),
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->QueuePendingEmail(); } });
	UVornicNewPortalClickProxy::Bind(this, AddButton(TEXT("AddContactToGroup"), VornicNewPortalLoc(TEXT("AddToGroup"), TEXT("Add to Group")), false),
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->ToggleAddToGroup(); } });
	PendingBox = NewWidget<UVerticalBox>(TEXT("AddContactPending"));
	AddTo(ContentBox, PendingBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f));
	UButton* CommitButton = AddButton(TEXT("AddContactCommit"), CommitLabel(), true);
	CommitText = CommitButton ? Cast<UTextBlock>(CommitButton->GetContent()) : nullptr;
	UVornicNewPortalClickProxy::Bind(this, CommitButton, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PressCommit(); } });
}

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
		EmailInput->SetKeyboardFocus();
	}
}

void UVornicNewPortalDesktopAddContactModal::Open(const TArray<FString>& InGroupNames)
{
	GroupNames = InGroupNames;
	// The root lists its groups in row order; their keys follow the same order.
	GroupKeys.Reset();
	if (const UVornicNewPortalDesktopRoot* Root = GetTypedOuter<UVornicNewPortalDesktopRoot>())
	{
		for (const FString& Name : GroupNames)
		{
			const FVornicNewPortalGroup* Group = Root->Groups.FindByPredicate([&Name, this](const FVornicNewPortalGroup& Row)
			{
				return Row.Name == Name && !GroupKeys.Contains(Row.Key);
			});
			GroupKeys.Add(Group ? Group->Key : FString());
		}
	}
	SelectedGroup = GroupNames.Num() > 0 ? 0 : INDEX_NONE;
	bAddToGroup = false;
	PendingContacts.Reset();
	PendingGroups.Reset();
	OpenDialog();
	if (EmailInput)
	{
		EmailInput->SetText(FText::GetEmpty());
	}
	RebuildPending();
}

void UVornicNewPortalDesktopAddContactModal::QueuePendingEmail()
{
	const FString Email = EmailInput ? EmailInput->GetText().ToString().TrimStartAndEnd() : FString();
	if (Email.IsEmpty())
	{
		return;
	}
	EmailInput->SetText(FText::GetEmpty());
	const int32 Group = bAddToGroup && GroupNames.IsValidIndex(SelectedGroup) ? SelectedGroup : INDEX_NONE;
	FVornicNewPortalNewContact& Added = PendingContacts.AddDefaulted_GetRef();
	Added.Email = Email;
	Added.Group = Group == INDEX_NONE ? FString() : GroupNames[Group];
	PendingGroups.Add(Group);
	RebuildPending();
}

void UVornicNewPortalDesktopAddContactModal::ToggleAddToGroup()
{
	bAddToGroup = !bAddToGroup;
}

void UVornicNewPortalDesktopAddContactModal::ChooseGroup(int32 Index)
{
	if (GroupNames.IsValidIndex(Index))
	{
		SelectedGroup = Index;
		bAddToGroup = true;
	}
}

void UVornicNewPortalDesktopAddContactModal::RemovePending(int32 Index)
{
	if (PendingContacts.IsValidIndex(Index))
	{
		PendingContacts.RemoveAt(Index);
		PendingGroups.RemoveAt(Index);
		RebuildPending();
	}
}

FString UVornicNewPortalDesktopAddContactModal::CommitLabel() const
{
	return PendingContacts.Num() == 0 ? VornicNewPortalLoc(TEXT("Add"), TEXT("Add"))
									  : VornicNewPortalLoc(TEXT("AddCount"), TEXT("Add {0}")).Replace(TEXT("{0}"), *FString::FromInt(PendingContacts.Num()));
}

void UVornicNewPortalDesktopAddContactModal::RebuildPending()
{
	if (CommitText)
	{
		CommitText->SetText(FText::FromString(CommitLabel()));
	}
	if (!PendingBox)
	{
		return;
	}
	PendingBox->ClearChildren();
	for (const FVornicNewPortalNewContact& Pending : PendingContacts)
	{
		AddTo(PendingBox, NewText(Pending.Group.IsEmpty() ? Pending.Email : FString::Printf(TEXT("%s \u00B7 %s"), *Pending.Email, *Pending.Group), 12.f,
			FVornicNewPortalStyle::Text2()));
	}
}

void UVornicNewPortalDesktopAddContactModal::PressCommit()
{
	QueuePendingEmail();
	if (PendingContacts.Num() > 0)
	{
		Commit(PendingContacts);
	}
}

void UVornicNewPortalDesktopAddContactModal::Commit(const TArray<FVornicNewPortalNewContact>& Contacts)
{
	TArray<FVornicNewPortalNewContact> Keyed = Contacts;
	for (int32 Index = 0; Index < Keyed.Num(); ++Index)
	{
		const int32 Group = PendingGroups.IsValidIndex(Index) ? PendingGroups[Index] : INDEX_NONE;
		Keyed[Index].Group = GroupKeys.IsValidIndex(Group) ? GroupKeys[Group] : FString();
	}
	Close();
	OnCommit.Broadcast(Contacts);
	OnCommitKeyed.Broadcast(Keyed);
}
