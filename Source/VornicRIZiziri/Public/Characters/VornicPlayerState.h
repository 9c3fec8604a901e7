// What every machine knows of a viewer player: colour, host flag, public id, voice identity and the
// models of its avatar and hands, which travel as documents from their addresses to every machine.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/PlayerState.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicPlayerState.generated.h"

class AVornicDocumentNode;
class AVornicTransformNode;
struct FVornicReaderEventData;
struct FVornicReadOperation;

UCLASS()
class VORNICRIZIZIRI_API AVornicPlayerState : public APlayerState
{
	GENERATED_BODY()

	friend class AVornicVRCharacter;

public:
	UPROPERTY(Replicated)
	bool bIsMRSynced = false;
	UPROPERTY(Replicated)
	FColor PlayerColor = FColor(0, 0, 0, 0);
	UPROPERTY(Replicated)
	bool bIsHost = false;
	UPROPERTY(Replicated)
	int32 PublicID = -1;
	// On a server: the web-service user id of the player's confirmed account, as the service's
	// record of it gave it when the player joined (-1: a guest, or a record without one). PublicID is
	// what the player's login options claim.
	int32 AccountUserID = -1;
	UPROPERTY(Replicated)
	FString AvatarURL;
	UPROPERTY(Replicated)
	FString LeftHandURL;
	UPROPERTY(Replicated)
	FString RightHandURL;

	// The avatar's "Head" and "Body" nodes and the hand model roots, once read on the authority.
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarHead = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarBody = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarLeftHand = nullptr;
	UPROPERTY(Replicated)
	AVornicTransformNode* AvatarRightHand = nullptr;
	// The hand models' grab and trigger sequences (and their reverses).
	UPROPERTY(Replicated)
	FVornicGUID LeftHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID RightHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID LeftHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID RightHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseLeftHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseRightHandGrabSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseLeftHandTriggerSequence;
	UPROPERTY(Replicated)
	FVornicGUID ReverseRightHandTriggerSequence;
	UPROPERTY(Replicated)
	uint64 OculusNetID = 0;
	UPROPERTY(ReplicatedUsing = OnRep_VoiceIdentity)
	FString VoiceIdentity;

	// Run at the end of each model's set-up on this machine.
	TDelegate<void()> AvatarSetupFinished;
	TDelegate<void()> LeftHandSetupFinished;
	TDelegate<void()> RightHandSetupFinished;

	// Stores the address and, when it is not empty, asks the server for the avatar document.
	void SetAvatarURL(FString Url);
	void SetLeftHandURL(FString Url) { LeftHandURL = MoveTemp(Url); }
	void SetRightHandURL(FString Url) { RightHandURL = MoveTemp(Url); }
	// Ask the server for the hand documents of the stored addresses (nothing for an empty one).
	void LoadLeftHand();
	void LoadRightHand();

	// Model addresses are http or https, of an address's length; a server never loads from its own
	// network or machine.
	static bool IsAcceptableModelUrl(const FString& Url, bool bOnServer);

	// A player is heard under its own identity only: the server refuses one that another player holds
	// or that another's confirmed account is heard under (refused with one line a burst), and a
	// vouched one (below) is the player's whoever held it.
	UFUNCTION(Server, Reliable)
	void Server_SetVoiceIdentity(const FString& InVoiceIdentity);
	// The identity a viewer signed in to the account is heard under (what its voice login makes of
	// the account's id); empty for no account.
	static FString VoiceIdentityOfAccount(const FString& AccountId);
	// The other player of this world whose identity Identity is (held, or its confirmed account's);
	// null when it is nobody else's. Letter case is not told apart.
	const AVornicPlayerState* VoiceIdentityHolder(const FString& Identity) const;
	// What the server can tell of this player: Identity is its confirmed account's, or, for the
	// server's own player, the one this machine's voice login uses.
	bool IsVoiceIdentityVouched(const FString& Identity) const;
	// Whether this player may be heard under Identity: none, a vouched one, or one nobody else's.
	bool MayBeHeardAs(const FString& Identity) const;
	// On the server: this player is heard under Identity; for a vouched one, whoever held it loses it.
	void HearAs(const FString& Identity);
	// On the server, as a player logs in: one whose account is confirmed is heard under its
	// account's identity.
	void TakeAccountVoiceIdentity();
	UFUNCTION()
	void OnRep_VoiceIdentity();

	UFUNCTION()
	void OnRep_AvatarDocument();
	UFUNCTION()
	void OnRep_LeftHandDocument();
	UFUNCTION()
	void OnRep_RightHandDocument();

	AVornicDocumentNode* GetAvatarDocument() const { return AvatarDocument; }
	AVornicDocumentNode* GetLeftHandDocument() const { return LeftHandDocument; }
	AVornicDocumentNode* GetRightHandDocument() const { return RightHandDocument; }

	// The models' reads on this machine; the authority finds their parts.
	void OnAvatarReadFinished(const FVornicReaderEventData& Data);
	void OnLeftHandReadFinished(const FVornicReaderEventData& Data);
	void OnRightHandReadFinished(const FVornicReaderEventData& Data);
	// A failed avatar read leaves the user without an avatar model: nothing to do.
	void OnAvatarReadFailed(const FVornicReadOperation* /*Operation*/) {}

	// A player who leaves takes the models along.
	void EndPlay(const EEndPlayReason::Type Reason) override;
	// Kept for a player who left: lets go of the model documents without destroying them.
	void OnDeactivated() override;

private:
	UFUNCTION(Server, Reliable)
	void Server_SpawnAvatarDocument(const FString& Url);
	UFUNCTION(Server, Reliable)
	void Server_SpawnLeftHandDocument(const FString& Url);
	UFUNCTION(Server, Reliable)
	void Server_SpawnRightHandDocument(const FString& Url);
	UFUNCTION(Server, Reliable)
	void Server_SetOculusNetID(uint64 InOculusNetID);
	UFUNCTION(Server, Reliable)
	void Server_SetupAvatar();
	UFUNCTION(Server, Reliable)
	void Server_SetupLeftHand();
	UFUNCTION(Server, Reliable)
	void Server_SetupRightHand();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupAvatar();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupLeftHand();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupRightHand();

	// The three model slots: their documents and the handlers their reads and load states call.
	enum class EModel : uint8
	{
		Avatar,
		LeftHand,
		RightHand,
	};
	// A player's ask for a model: an address this server loads, paid from the player's share of
	// what the server sends every player (the address and the document it spawns).
	void SpawnModel(EModel Which, const FString& Url);
	// Spawns the model's document (replacing the slot's earlier one) and starts its read.
	void SpawnModelNow(EModel Which, const FString& Url);
	// Loads a model document that arrived from the server on this machine.
	void LoadReplicatedModel(AVornicDocumentNode* Document, void (AVornicPlayerState::*OnRead)(const FVornicReaderEventData&));
	// The server's answers to a player's change of a model's load state: once every player has
	// read the model, every machine sets it up.
	void OnPlayerAvatarDocStateChanged(int32 PlayerId, EVornicDocumentNodeState State);
	void OnPlayerLeftHandDocStateChanged(int32 PlayerId, EVornicDocumentNodeState State);
	void OnPlayerRightHandDocStateChanged(int32 PlayerId, EVornicDocumentNodeState State);
	void DestroyModels();

	UPROPERTY(ReplicatedUsing = OnRep_AvatarDocument)
	AVornicDocumentNode* AvatarDocument = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_RightHandDocument)
	AVornicDocumentNode* RightHandDocument = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_LeftHandDocument)
	AVornicDocumentNode* LeftHandDocument = nullptr;
};
