// What every machine knows of a viewer player: colour, host flag, public id and the models of its
// avatar and hands.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerState.h"
#include "VornicPlayerState.generated.h"

class AVornicDocumentNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicPlayerState : public APlayerState
{
	GENERATED_BODY()

public:
	UPROPERTY(Replicated)
	FColor PlayerColor = FColor::White;
	UPROPERTY(Replicated)
	bool bIsHost = false;
	UPROPERTY(Replicated)
	int32 PublicID = 0;
	UPROPERTY(Replicated)
	FString AvatarURL;
	UPROPERTY(Replicated)
	FString LeftHandURL;
	UPROPERTY(Replicated)
	FString RightHandURL;

	// Stores the URL and, when it is not empty, spawns the avatar document.
	void SetAvatarURL(FString Url);
	void SetLeftHandURL(FString Url) { LeftHandURL = MoveTemp(Url); }
	void SetRightHandURL(FString Url) { RightHandURL = MoveTemp(Url); }
	// Spawn the hand documents of the stored URLs (nothing for an empty URL).
	void LoadLeftHand();
	void LoadRightHand();

	UFUNCTION(Server, Reliable)
	void Server_SpawnAvatarDocument(const FString& Url);
	UFUNCTION(Server, Reliable)
	void Server_SpawnLeftHandDocument(const FString& Url);
	UFUNCTION(Server, Reliable)
	void Server_SpawnRightHandDocument(const FString& Url);

	AVornicDocumentNode* GetAvatarDocument() const { return AvatarDocument; }
	AVornicDocumentNode* GetLeftHandDocument() const { return LeftHandDocument; }
	AVornicDocumentNode* GetRightHandDocument() const { return RightHandDocument; }

private:
	UPROPERTY()
	AVornicDocumentNode* AvatarDocument = nullptr;
	UPROPERTY()
	AVornicDocumentNode* LeftHandDocument = nullptr;
	UPROPERTY()
	AVornicDocumentNode* RightHandDocument = nullptr;
};
