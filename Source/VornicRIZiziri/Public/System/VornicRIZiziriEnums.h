// Enumerations shared across the viewer's game module.
#pragma once

#include "CoreMinimal.h"
#include "VornicRIZiziriEnums.generated.h"

// How the user moves through a scene; chosen from the launch switches and the device.
UENUM(BlueprintType)
enum class ENavigationMode : uint8
{
	eNone = 0,
	eDesktop = 1,
	eAR = 2,
	eVR = 3,
	eVRFPS = 4,
	eMobile = 5,
	eVRMobile = 6,
	eMechanical = 7,
	eARMech = 8,
	e360 = 9,
	eDirectorCamera = 10,
	eDirectorCamera360 = 11,
	eVROculusMobile = 12,
	NUM_OF_CHANNELS = 13,
};

// One player's progress in reading a document node, as the player reports it to the server.
UENUM(BlueprintType)
enum class EVornicDocumentNodeState : uint8
{
	ePending = 0,
	eAcquiring = 1,
	eReading = 2,
	eLoaded = 3,
	eInvalid = 4,
};

// The kind of the open scene: a 3D scene or a 360 scene of picture viewpoints.
UENUM(BlueprintType)
enum class EVornicSceneType : uint8
{
	eScene3D = 0,
	eScene360 = 1,
};

// How far a scene note's report to the training dashboard got.
UENUM(BlueprintType)
enum class EVornicNoteReport : uint8
{
	// Not sent, or changed since it was sent.
	Local = 0,
	// A send is on its way; a further save is ignored.
	Sending = 1,
	// The dashboard holds the note as shown.
	Sent = 2,
	// The last send failed or was refused.
	Failed = 3,
};
