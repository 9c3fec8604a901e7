#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"

#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopAddContactModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AddContacts"), TEXT("Add contacts"));
}

void UVornicNewPortalDesktopAddContactModal::BuildContent()
{
	EmailInput = NewWidget<UEditableTextBox>(TEXT("AddContactEmail"));
	EmailInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("EnterEmail"), TEXT("Enter an e-mail address"))));
	AddTo(ContentBox, EmailInput, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f));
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
