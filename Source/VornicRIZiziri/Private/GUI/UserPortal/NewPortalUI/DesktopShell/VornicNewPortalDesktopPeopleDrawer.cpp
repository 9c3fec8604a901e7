#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopPeopleDrawer::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("People"), TEXT("People"));
}

void UVornicNewPortalDesktopPeopleDrawer::SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	Contacts = InContacts;
	Groups = InGroups;
	Conversations = InConversations;
}

void UVornicNewPortalDesktopPeopleDrawer::OpenChat(const FString& Key)
{
	OpenConversationKey = Key;
	OpenDialog();
}

void UVornicNewPortalDesktopPeopleDrawer::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	ChatHistory.FindOrAdd(Key).Add(Message);
}

bool UVornicNewPortalDesktopPeopleDrawer::MarkMessageUnsent(const FString& Key, int32 LocalId)
{
	const TPair<FString, int32>* Echo = EchoedMessages.Find(LocalId);
	TArray<FVornicNewPortalChatMessage>* Thread = Echo && Echo->Key == Key ? ChatHistory.Find(Key) : nullptr;
	if (!Thread || !Thread->IsValidIndex(Echo->Value) || !(*Thread)[Echo->Value].bMine)
	{
		return false;
	}
	(*Thread)[Echo->Value].bUnsent = true;
	RebuildChat();
	return true;
}
