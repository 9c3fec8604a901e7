// The people drawer: contacts, groups and conversations, and the open chat.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopPeopleDrawer.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicPeopleEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicPeopleUnreadChanged, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopPeopleDrawer : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
		const TArray<FVornicNewPortalConversation>& InConversations);
	void OpenChat(const FString& Key);
	void RebuildChat() {}
	void AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message);
	// Marks the user's message of that number in the thread as not sent; false when it is not there.
	bool MarkMessageUnsent(const FString& Key, int32 LocalId);
	// A people action of the drawer (raises OnPeopleEvent).
	void RaisePeopleEvent(const FString& Name, const FString& Payload) { OnPeopleEvent.Broadcast(Name, Payload); }

	FVornicPeopleEvent OnPeopleEvent;
	FVornicPeopleUnreadChanged OnUnreadMessagesChanged;
	TMap<FString, TArray<FVornicNewPortalChatMessage>> ChatHistory;
	// Number of each echoed message of the user's: (thread key, position in the thread).
	TMap<int32, TPair<FString, int32>> EchoedMessages;
	int32 NextLocalId = 1;
	FString OpenConversationKey;
	TFunction<void(const FString&, const FString&, const FString&, TFunction<void()>)> RequestConfirmation;
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	TArray<FVornicNewPortalConversation> Conversations;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 380.f; }
	bool IsDrawer() const override { return true; }

private:
};
