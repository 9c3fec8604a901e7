#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"

#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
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

void UVornicNewPortalDesktopGroupModal::OpenForAdd(const TArray<FString>& ContactNames)
{
	bEditing = false;
	EditedGroup.Reset();
	EditedGroupKey.Reset();
	Members.Reset();
	MemberKeys.Reset();
	OfferedContacts = ContactNames;
	OfferedKeys = VornicGroupModalKeys::Unblocked(GetTypedOuter<UVornicNewPortalDesktopRoot>());
	OpenDialog();
}

void UVornicNewPortalDesktopGroupModal::OpenForEdit(const FString& GroupName, const TArray<FString>& MemberNames, const TArray<FString>& ContactNames)
{
	bEditing = true;
	EditedGroup = GroupName;
	Members = MemberNames;
	OfferedContacts = ContactNames;
	const UVornicNewPortalDesktopRoot* Root = GetTypedOuter<UVornicNewPortalDesktopRoot>();
	OfferedKeys = VornicGroupModalKeys::Unblocked(Root);
	EditedGroupKey.Reset();
	MemberKeys.Reset();
	// The root finds the group as its first row of that name; its members come with their keys,
	// or, without member names, the first contacts stand in (as the root chose them).
	const FVornicNewPortalGroup* Found = Root ? Root->Groups.FindByPredicate([&GroupName](const FVornicNewPortalGroup& Group)
	{
		return Group.Name.Equals(GroupName, ESearchCase::IgnoreCase);
	}) : nullptr;
	if (Found)
	{
		EditedGroupKey = Found->Key;
		if (Found->Members.Num() > 0 && Found->MemberKeys.Num() == Found->Members.Num())
		{
			MemberKeys = Found->MemberKeys;
		}
		else
		{
			for (int32 Index = 0; Index < Members.Num() && Index < OfferedKeys.Num(); ++Index)
			{
				MemberKeys.Add(OfferedKeys[Index]);
			}
		}
	}
	OpenDialog();
}

void UVornicNewPortalDesktopGroupModal::ToggleOffered(int32 Index)
{
	if (!OfferedContacts.IsValidIndex(Index))
	{
		return;
	}
	const FString Key = OfferedKeys.IsValidIndex(Index) ? OfferedKeys[Index] : FString();
	const int32 At = Key.IsEmpty() ? Members.IndexOfByKey(OfferedContacts[Index]) : MemberKeys.IndexOfByKey(Key);
	if (At != INDEX_NONE)
	{
		Members.RemoveAt(At);
		if (MemberKeys.IsValidIndex(At))
		{
			MemberKeys.RemoveAt(At);
		}
	}
	else
	{
		Members.Add(OfferedContacts[Index]);
		MemberKeys.Add(Key);
	}
}

bool UVornicNewPortalDesktopGroupModal::Save(const FString& InName)
{
	FString Name = InName.TrimStartAndEnd();
	if (Name.IsEmpty())
	{
		Name = EditedGroup;
	}
	if (Name.IsEmpty())
	{
		return false;
	}
	FVornicNewPortalPeopleAction Action;
	Action.Action = TEXT("Groups.Saved");
	Action.GroupKey = bEditing ? EditedGroupKey : FString();
	Action.Text = Name;
	for (const FString& Key : MemberKeys)
	{
		if (!Key.IsEmpty())
		{
			Action.Keys.Add(Key);
		}
	}
	const FString OldName = bEditing ? EditedGroup : FString();
	const TArray<FString> Names = Members;
	Close();
	OnSaved.Broadcast(OldName, Name, Names);
	OnSavedKeyed.Broadcast(Action);
	return true;
}
