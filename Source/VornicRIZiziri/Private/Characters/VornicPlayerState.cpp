#include "Characters/VornicPlayerState.h"

#include "SceneNodes/VornicDocumentNode.h"

void AVornicPlayerState::SetAvatarURL(FString Url)
{
	AvatarURL = MoveTemp(Url);
	if (!AvatarURL.IsEmpty())
	{
		Server_SpawnAvatarDocument(AvatarURL);
	}
}

void AVornicPlayerState::LoadLeftHand()
{
	if (!LeftHandURL.IsEmpty())
	{
		Server_SpawnLeftHandDocument(LeftHandURL);
	}
}

void AVornicPlayerState::LoadRightHand()
{
	if (!RightHandURL.IsEmpty())
	{
		Server_SpawnRightHandDocument(RightHandURL);
	}
}

void AVornicPlayerState::Server_SpawnAvatarDocument_Implementation(const FString& Url)
{
	AvatarDocument = AVornicDocumentNode::SpawnNewDocumentNode(GetWorld(), Url, true);
}

void AVornicPlayerState::Server_SpawnLeftHandDocument_Implementation(const FString& Url)
{
	LeftHandDocument = AVornicDocumentNode::SpawnNewDocumentNode(GetWorld(), Url, true);
}

void AVornicPlayerState::Server_SpawnRightHandDocument_Implementation(const FString& Url)
{
	RightHandDocument = AVornicDocumentNode::SpawnNewDocumentNode(GetWorld(), Url, true);
}
