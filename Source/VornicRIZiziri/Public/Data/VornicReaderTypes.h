// Records that the scene document reader hands to the nodes that asked for a read.
#pragma once

#include "CoreMinimal.h"
#include "Settings/VornicRenderInfo.h"

class AVornicCameraNode;
class AVornicDocumentNode;

// What a finished read reports: the node that was read and the document it came from.
struct VORNICRIZIZIRI_API FVornicReaderEventData
{
	AVornicDocumentNode* Document = nullptr;
	FString Path;
	bool bSuccess = false;

	// The document's start settings, read by the game state when the scene opens.
	bool bNoGroundNode = true;
	bool bHasStartView = false;
	bool bEnableVRFlying = false;
	bool bDisableVRFlyingCollision = false;
	// The scene graph's navigation kind: 1 mechanical, 2 desktop flying, 3 explore, else desktop.
	int32 NavigationMode = 0;
	FVector StartPosition = FVector::ZeroVector;
	FVector StartDirection = FVector::ForwardVector;
	float FieldOfView = 90.0f;
	AVornicCameraNode* StartCamera = nullptr;
	TOptional<FVornicRenderInfo> RenderInfo;
	int32 UnitsFlag = 0;
	float LightsPowerFactor = 1.0f;
	TArray<FString> Catalogs;
};
