// Every record class answers its kind code, its second code (actor, action, question or material
// kind) and whether the game thread keeps it for the finalisation pass.
#include "Readers/VornicLoadedActions.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicLoadedData.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicLoadedQuiz.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicLoadedTables.h"
#include "Readers/VornicReaderActor.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
struct FRecordCodes
{
	const char* Name;
	int32 Kind;
	// Actor, action or question kind; -1 for records without one.
	int32 Second;
	bool bFinalize;
	// Material kind; -1 for records that are not materials.
	int32 MaterialKind = -1;
};

template <typename T>
FRecordCodes CodesOf(const char* Name)
{
	const T Record;
	FRecordCodes Codes{Name, Record.GetType(), -1, Record.NeedFinalization()};
	if constexpr (std::is_base_of_v<FVornicLoadedActorData, T>)
	{
		Codes.Second = Record.GetLoadedActorType();
	}
	if constexpr (std::is_base_of_v<FVornicLoadedAction, T>)
	{
		Codes.Second = Record.GetActionType();
	}
	if constexpr (std::is_base_of_v<FVornicLoadedQuestion, T>)
	{
		Codes.Second = Record.GetQuestionType();
	}
	if constexpr (std::is_base_of_v<FVornicLoadedMaterial, T>)
	{
		Codes.MaterialKind = Record.GetLoadedMaterialType();
	}
	return Codes;
}

#define RECORD_CODES(Class) CodesOf<Class>(#Class)
} // namespace

TEST(RecordKinds, EveryRecordClassAnswersItsCodes)
{
	const FRecordCodes Expected[] = {
		{"FVornicLoadedProgress", 0, -1, false},
		{"FVornicLoadedQuery", 1, -1, true},
		{"FVornicLoadedUserQuery", 2, -1, true},
		{"FVornicLoadedSceneType", 3, -1, false},
		{"FVornicLoadedData", 4, -1, false},
		{"FVornicLoadedQuizStyle", 4, -1, false},
		{"FVornicLoadedQuestion", 4, 0, false},
		{"FVornicLoadedMultiChoiceQuestion", 4, 0, false},
		{"FVornicLoadedRatingQuestion", 4, 1, false},
		{"FVornicLoadedMultiChoiceAnswer", 4, -1, false},
		{"FVornicLoadedTextChoice", 4, -1, false},
		{"FVornicLoadedNodeChoice", 4, -1, false},
		{"FVornicLoadedBasicMaterial", 6, -1, false},
		{"FVornicLoadedTexture", 7, -1, false},
		{"FVornicLoadedLight", 9, -1, false},
		{"FVornicLoadedBasicLight", 10, -1, false},
		{"FVornicLoadedRenderInfo", 11, -1, false},
		{"FVornicLoadedPermissionGUISettingData", 11, -1, false},
		{"FVornicLoadedDocking", 12, -1, false},
		{"FVornicLoadedVREventData", 13, -1, false},
		{"FVornicEventResponseSystem", 14, -1, false},
		{"FVornicLoadedEvent", 15, -1, false},
		{"FVornicLoadedResponse", 16, -1, false},
		{"FVornicLoadedDynamicNode", 17, -1, true},
		{"FVornicLoadedDynamicConnection", 18, -1, true},
		{"FVornicLoadedNote", 19, -1, false},
		{"FVornicLoadedGrass", 20, -1, false},
		{"FVornicLoadedGrassPreset", 21, -1, false},
		{"FVornicLoadedGrassTexture", 21, -1, false},
		{"FVornicLoadedEventDiagram", 23, -1, false},
		{"FVornicWatchVariableLoadedData", 24, -1, false},
		{"FVornicLoadedQuizData", 25, -1, false},
		{"FVornicLoadedDrawing", 26, -1, false},
		{"FVornicLoadedVoiceCommand", 27, -1, false},
		{"FVornicLoadedMorphingTable", 28, -1, false},
		{"FVornicLoadedSkeletonTable", 29, -1, false},
		{"FVornicLoadedWrittenLanguage", 30, -1, false},
		{"FVornicLoadedAIAgent", 31, -1, false},
		{"FVornicLoadedSnapSettings", 32, -1, false},
		// Actors: kind 5 and their actor kind; all but disassemblies are finalised.
		{"FVornicLoadedNodeData", 5, 0, true},
		{"FVornicLoadedDocumentNode", 5, 1, true},
		{"FVornicLoaded3DNodeData", 5, 2, true},
		{"FVornicLoadedLightNodeData", 5, 3, true},
		{"FVornicLoadedEmitterNodeData", 5, 4, true},
		{"FVornicLoadedClipNodeData", 5, 5, true},
		{"FVornicLoadedVRCamNodeData", 5, 6, true},
		{"FVornicLoadedAnnotationData", 5, 7, true},
		{"FVornicLoadedWebBrowserData", 5, 8, true},
		{"FVornicLoadedInteractivePanelData", 5, 9, true},
		{"FVornicLoadedVariableWriterData", 5, 10, true},
		{"FVornicLoadedSceneStateListerData", 5, 11, true},
		{"FVornicLoadedSurveillanceCameraData", 5, 12, true},
		{"FVornicLoadedBillboardData", 5, 13, true},
		{"FVornicLoadedBranchBillboardData", 5, 14, true},
		{"FVornicLoaded3DSoundData", 5, 15, true},
		{"FVornicLoadedSkeletonJointData", 5, 16, true},
		{"FVornicLoadedRopeData", 5, 17, true},
		{"FVornicLoadedVRHandsData", 5, 18, true},
		{"FVornicLoadedVRMaskData", 5, 19, true},
		{"FVornicLoadedVRAdjacentObjectData", 5, 20, true},
		{"FVornicLoadedQuizNodeData", 5, 21, true},
		{"FVornicLoaded3DLiquidData", 5, 22, true},
		{"FVornicLoadedSocketNodeData", 5, 23, true},
		{"FVornicLoadedGaussianSplatData", 5, 24, true},
		{"FVornicLoadedDisassembly", 5, 25, false},
		{"FVornicLoadedMaterial", 5, 26, true, 0},
		{"FVornicLoadedVideoMaterial", 5, 26, true, 1},
		{"FVornicLoadedAnimSeq", 5, 27, true},
		{"FVornicLoadedSceneState", 5, 28, true},
		// Actions: kind 8 and their action kind, all finalised.
		{"FVornicLoadedMultiAction", 8, 0, true},
		{"FVornicLoadedSceneStateAction", 8, 1, true},
		{"FVornicLoadedMsgBoxAction", 8, 2, true},
		{"FVornicLoadedURLAction", 8, 3, true},
		{"FVornicLoadedSoundAction", 8, 4, true},
		{"FVornicLoadedPlaySeqAction", 8, 5, true},
		{"FVornicLoadedPlayAnimAction", 8, 6, true},
		{"FVornicLoadedStopAnimAction", 8, 7, true},
		{"FVornicLoadedVideoAction", 8, 8, true},
		{"FVornicLoadedLoadSceneAction", 8, 9, true},
		{"FVornicLoadedImportAction", 8, 10, true},
		{"FVornicLoadedGrabAction", 8, 11, true},
		{"FVornicLoadedGrabSeqAction", 8, 12, true},
		{"FVornicLoadedClimbAction", 8, 13, true},
	};
	const FRecordCodes Actual[] = {
		RECORD_CODES(FVornicLoadedProgress),
		RECORD_CODES(FVornicLoadedQuery),
		RECORD_CODES(FVornicLoadedUserQuery),
		RECORD_CODES(FVornicLoadedSceneType),
		RECORD_CODES(FVornicLoadedData),
		RECORD_CODES(FVornicLoadedQuizStyle),
		RECORD_CODES(FVornicLoadedQuestion),
		RECORD_CODES(FVornicLoadedMultiChoiceQuestion),
		RECORD_CODES(FVornicLoadedRatingQuestion),
		RECORD_CODES(FVornicLoadedMultiChoiceAnswer),
		RECORD_CODES(FVornicLoadedTextChoice),
		RECORD_CODES(FVornicLoadedNodeChoice),
		RECORD_CODES(FVornicLoadedBasicMaterial),
		RECORD_CODES(FVornicLoadedTexture),
		RECORD_CODES(FVornicLoadedLight),
		RECORD_CODES(FVornicLoadedBasicLight),
		RECORD_CODES(FVornicLoadedRenderInfo),
		RECORD_CODES(FVornicLoadedPermissionGUISettingData),
		RECORD_CODES(FVornicLoadedDocking),
		RECORD_CODES(FVornicLoadedVREventData),
		RECORD_CODES(FVornicEventResponseSystem),
		RECORD_CODES(FVornicLoadedEvent),
		RECORD_CODES(FVornicLoadedResponse),
		RECORD_CODES(FVornicLoadedDynamicNode),
		RECORD_CODES(FVornicLoadedDynamicConnection),
		RECORD_CODES(FVornicLoadedNote),
		RECORD_CODES(FVornicLoadedGrass),
		RECORD_CODES(FVornicLoadedGrassPreset),
		RECORD_CODES(FVornicLoadedGrassTexture),
		RECORD_CODES(FVornicLoadedEventDiagram),
		RECORD_CODES(FVornicWatchVariableLoadedData),
		RECORD_CODES(FVornicLoadedQuizData),
		RECORD_CODES(FVornicLoadedDrawing),
		RECORD_CODES(FVornicLoadedVoiceCommand),
		RECORD_CODES(FVornicLoadedMorphingTable),
		RECORD_CODES(FVornicLoadedSkeletonTable),
		RECORD_CODES(FVornicLoadedWrittenLanguage),
		RECORD_CODES(FVornicLoadedAIAgent),
		RECORD_CODES(FVornicLoadedSnapSettings),
		RECORD_CODES(FVornicLoadedNodeData),
		RECORD_CODES(FVornicLoadedDocumentNode),
		RECORD_CODES(FVornicLoaded3DNodeData),
		RECORD_CODES(FVornicLoadedLightNodeData),
		RECORD_CODES(FVornicLoadedEmitterNodeData),
		RECORD_CODES(FVornicLoadedClipNodeData),
		RECORD_CODES(FVornicLoadedVRCamNodeData),
		RECORD_CODES(FVornicLoadedAnnotationData),
		RECORD_CODES(FVornicLoadedWebBrowserData),
		RECORD_CODES(FVornicLoadedInteractivePanelData),
		RECORD_CODES(FVornicLoadedVariableWriterData),
		RECORD_CODES(FVornicLoadedSceneStateListerData),
		RECORD_CODES(FVornicLoadedSurveillanceCameraData),
		RECORD_CODES(FVornicLoadedBillboardData),
		RECORD_CODES(FVornicLoadedBranchBillboardData),
		RECORD_CODES(FVornicLoaded3DSoundData),
		RECORD_CODES(FVornicLoadedSkeletonJointData),
		RECORD_CODES(FVornicLoadedRopeData),
		RECORD_CODES(FVornicLoadedVRHandsData),
		RECORD_CODES(FVornicLoadedVRMaskData),
		RECORD_CODES(FVornicLoadedVRAdjacentObjectData),
		RECORD_CODES(FVornicLoadedQuizNodeData),
		RECORD_CODES(FVornicLoaded3DLiquidData),
		RECORD_CODES(FVornicLoadedSocketNodeData),
		RECORD_CODES(FVornicLoadedGaussianSplatData),
		RECORD_CODES(FVornicLoadedDisassembly),
		RECORD_CODES(FVornicLoadedMaterial),
		RECORD_CODES(FVornicLoadedVideoMaterial),
		RECORD_CODES(FVornicLoadedAnimSeq),
		RECORD_CODES(FVornicLoadedSceneState),
		RECORD_CODES(FVornicLoadedMultiAction),
		RECORD_CODES(FVornicLoadedSceneStateAction),
		RECORD_CODES(FVornicLoadedMsgBoxAction),
		RECORD_CODES(FVornicLoadedURLAction),
		RECORD_CODES(FVornicLoadedSoundAction),
		RECORD_CODES(FVornicLoadedPlaySeqAction),
		RECORD_CODES(FVornicLoadedPlayAnimAction),
		RECORD_CODES(FVornicLoadedStopAnimAction),
		RECORD_CODES(FVornicLoadedVideoAction),
		RECORD_CODES(FVornicLoadedLoadSceneAction),
		RECORD_CODES(FVornicLoadedImportAction),
		RECORD_CODES(FVornicLoadedGrabAction),
		RECORD_CODES(FVornicLoadedGrabSeqAction),
		RECORD_CODES(FVornicLoadedClimbAction),
	};
	static_assert(std::size(Expected) == std::size(Actual));
	for (size_t Index = 0; Index < std::size(Expected); ++Index)
	{
		const FRecordCodes& E = Expected[Index];
		const FRecordCodes& A = Actual[Index];
		ASSERT_STREQ(A.Name, E.Name);
		EXPECT_EQ(A.Kind, E.Kind) << E.Name;
		EXPECT_EQ(A.Second, E.Second) << E.Name;
		EXPECT_EQ(A.bFinalize, E.bFinalize) << E.Name;
		EXPECT_EQ(A.MaterialKind, E.MaterialKind) << E.Name;
	}
}
