// The readers of the node kinds: 3D objects and liquids, effects, media and markers, panels and texts,
// cameras, VR and structural nodes, and quizzes.
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "SceneNodes.pb.h"

#include <cmath>

// Copies the kind-specific part of a scene node into the loaded record that the caller has already
// created for it. The readers do not call one another: each takes the message of its kind,
// converts texts, colours and vectors with the shared helpers and fills its own record. Files are
// resolved against FileDirectory, and other nodes, variables and materials are mostly kept as
// guids. Some readers also look up records or attributes that must have been read earlier. Version
// decides where older documents need other fields or fixed values.
DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderNodeKinds, Log, All);

using namespace VornicReaderConvert;

namespace
{
	// A rating question's panel makes one star widget for each star its document states.
	const TLimitSetting<int32> MaxRatingStars(TEXT("VornicDocuments"), TEXT("MaxRatingStars"), 100, 1, 1000);
}

// Needs the record's attributes and the document's materials to be read already, since it asks for
// both. A node of another kind leaves the record unchanged.
void FVornicProtoSimReader::Process3DObjectNode(FVornicLoaded3DNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	if (Node.SubType_case() != VornicProtoBuf::SceneNode::kNode3DObjectPacked)
	{
		return;
	}
	const VornicProtoBuf::Node3DObjectPacked& Packed = Node.node3dobjectpacked();
	bool bHasBakeUVs = false;
	TSharedPtr<FVornicGeometry> Geometry = MakeShared<FVornicGeometry>();
	// An externally loaded node is found by its guid alone; otherwise the geometry comes from the
	// packed message. Only the second form can set bHasBakeUVs, so an external node gets no
	// lightmap further down.
	if (Node.isexternallyloaded())
	{
		ProcessGeometry(Record, Text(Node.guid()));
	}
	else
	{
		ProcessGeometry(Record, Packed, bHasBakeUVs);
	}
	Record->Geometry = Geometry;
	FString Unused;
	// Only the presence of the attribute counts, not its value. One such node is enough to clear
	// the flag for the whole package, and nothing here sets it again.
	if (Record->GetValue(Unused, TEXT("ground"), FString()))
	{
		PackageManager->Package->bNoGroundNode = false;
	}
	const TSharedPtr<FVornicLoadedMaterial> Material = PackageManager->MapEntity<FVornicLoadedMaterial>(PackageManager->CreateGuid(Text(Packed.materialguid())));
	// The lookup goes by guid, and a guid may name a record of another kind, so the kind is
	// checked before the record is used as a material. An unknown guid leaves the node without
	// one.
	if (Material && Material->GetLoadedActorType() == EVornicLoadedActorKind::Material)
	{
		Record->Material = Material;
	}
	// A lightmap is of use only with UVs made for it, and only when the reader was told to use
	// lightmaps. In all other cases the file is not opened.
	if (bHasBakeUVs && bUseLightMapForOptimization)
	{
		Record->LightMap = PackageManager->LoadOrGetTexture(FileDirectory, Text(Packed.lightbake().lightmap()), false, true, false);
	}
}

void FVornicProtoSimReader::Process3DLiquidNode(FVornicLoaded3DLiquidData* Record, const VornicProtoBuf::Node3DObjectPacked& Packed)
{
	const VornicProtoBuf::Node3DLiquid& Liquid = Packed.node3dliquid();
	Record->Color = Color(Liquid.color());
	Record->VariableGUID = PackageManager->CreateGuid(Text(Liquid.variable()));
	Record->FillVolume = float(Liquid.fillvolume());
}

// Each case sets the type number and only the parameters its effect uses. The parameter names are
// lookup keys for the effect, so they must match it exactly.
void FVornicProtoSimReader::ProcessEmitterNode(FVornicLoadedEmitterNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeEmitter& Emitter = Node.nodeemitter();
	Record->Preset = Text(Emitter.preset());
	switch (Emitter.SpecializedEmitter_case())
	{
	case VornicProtoBuf::NodeEmitter::kSmoke:
		Record->EmitterType = 2;
		Record->bWithCollision = Emitter.smoke().withcollision();
		Record->ColorParameters.Emplace(FName(TEXT("SmokeColor")), Color(Emitter.smoke().smokecolor()));
		break;
	case VornicProtoBuf::NodeEmitter::kFire:
		Record->EmitterType = 1;
		Record->bWithSmoke = Emitter.fire().withsmoke();
		Record->bWithCollision = Emitter.fire().withcollision();
		Record->ColorParameters.Emplace(FName(TEXT("FireColor")), Color(Emitter.fire().firecolor()));
		Record->ColorParameters.Emplace(FName(TEXT("SmokeColor")), Color(Emitter.fire().smokecolor()));
		break;
	case VornicProtoBuf::NodeEmitter::kSpark:
	{
		Record->EmitterType = 4;
		// LightStrength gets this value unchanged, while CenterStrength gets the mapped one: 120
		// stays 120, 600 becomes 90, and 1000 or more becomes 150.
		const double Strength = Emitter.spark().strength();
		Record->FloatParameters.Emplace(FName(TEXT("LightStrength")), float(Strength));
		Record->FloatParameters.Emplace(FName(TEXT("Density")), float(Emitter.spark().density()));
		// Strengths up to 150 are used directly; above, a scale of 0 to 1000 maps to 0 to 150.
		const double Center = !(Strength > 150.0) ? Strength : 150.0 * FMath::Min(Strength / 1000.0, 1.0);
		Record->VectorParameters.Emplace(FName(TEXT("CenterStrength")), FVector(Center, Center, Center));
		break;
	}
	case VornicProtoBuf::NodeEmitter::kShower:
	{
		Record->EmitterType = 3;
		Record->bLegacyShower = Version < 10316;
		const float Strength = float(Emitter.shower().strength());
		// One document value drives three parameters: Strength and Count take it directly, and
		// MinStrength lies 200 below it but not under zero. So 500 gives 300 and 150 gives 0.
		Record->FloatParameters.Emplace(FName(TEXT("Strength")), Strength);
		Record->FloatParameters.Emplace(FName(TEXT("Count")), Strength);
		Record->FloatParameters.Emplace(FName(TEXT("MinStrength")), FMath::Max(Strength - 200.0f, 0.0f));
		// The angle is limited to the range 0 to 0.5, so a stated 0.8 is used as 0.5.
		Record->FloatParameters.Emplace(FName(TEXT("Angle")), FMath::Clamp(float(Emitter.shower().angle()), 0.0f, 0.5f));
		Record->ColorParameters.Emplace(FName(TEXT("ShowerColor")), Color(Emitter.shower().showercolor()));
		break;
	}
	case VornicProtoBuf::NodeEmitter::kSteam:
		Record->EmitterType = 5;
		// Steam strength is divided by 100, so 250 becomes 2.5; the shower's strength above is not
		// scaled.
		Record->FloatParameters.Emplace(FName(TEXT("Strength")), float(Emitter.steam().strength() / 100.0));
		Record->ColorParameters.Emplace(FName(TEXT("SteamColor")), Color(Emitter.steam().steamcolor()));
		break;
	default:
		// Reached when the document sets no specialised emitter or one without a case here. The
		// preset has been copied all the same.
		Record->EmitterType = 0;
		break;
	}
}

void FVornicProtoSimReader::Process3DSoundNode(FVornicLoaded3DSoundData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::Node3DSound& Sound = Node.node3dsound();
	FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(Sound.filename()), Record->FilePath);
	Record->bLoop = Sound.loop();
	Record->bPlayOnStart = Sound.playonstart();
	// The same coding as for video materials: 1 for 2D sound and 0 for anything else.
	Record->SoundType = Sound.type() == VornicProtoBuf::Node3DSound::eSoundNodeType_2D ? 1 : 0;
	Record->Range = float(Sound.range());
	Record->bEnableOcclusion = Sound.enableocclusion();
}

void FVornicProtoSimReader::ProcessGaussianSplatNode(FVornicLoadedGaussianSplatData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeGaussianSplat& Splat = Node.nodegaussiansplat();
	FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(Splat.filename()), Record->FilePath);
	Record->SplatCount = Splat.splatcount();
	// Any format other than 2DGS, including one this reader does not know, gives false.
	Record->b2DGS = Splat.format() == VornicProtoBuf::NodeGaussianSplat::eSplatFormat_2DGS;
}

void FVornicProtoSimReader::ProcessRopeNode(FVornicLoadedRopeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeRope& Rope = Node.noderope();
	Record->Color = Color(Rope.color());
	// The ends are kept as guids and not looked up, so the rope may come before the nodes it
	// joins.
	Record->StartNode = PackageManager->CreateGuid(Text(Rope.startnodeguid()));
	Record->EndNode = PackageManager->CreateGuid(Text(Rope.endnodeguid()));
	Record->StretchFactor = float(Rope.stretchfactor());
	Record->Width = float(Rope.width());
	Record->bIsHose = Rope.ishose();
}

void FVornicProtoSimReader::ProcessBillboardNode(FVornicLoadedBillboardData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeBillboard& Billboard = Node.nodebillboard();
	Record->Height = float(Billboard.height());
	// Kept as the document names it, as long as it stays inside the document's folder.
	FString Resolved;
	const FString Texture = Text(Billboard.billboardtexturepath());
	Record->TexturePath = FVornicReaderPackageManager::ResolveInside(FileDirectory, Texture, Resolved) ? Texture : FString();
	Record->AspectRatio = float(Billboard.aspectratio());
	// Stored in metres, as the writer writes it (centimetres divided by 100): read back at that scale,
	// so a save and a reload leave it where it was.
	Record->Position = Stored(Billboard.position()) * 100.0;
}

void FVornicProtoSimReader::ProcessAnnotationNode(FVornicLoadedAnnotationData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeAnnotation& Annotation = Node.nodeannotation();
	// A linear dimension is read from its second and fourth points; with fewer points both stay zero.
	if (Annotation.type() == VornicProtoBuf::NodeAnnotation::LinearDimension && Annotation.defintionpoints_size() >= 4)
	{
		Record->StartPoint = Mirrored(Annotation.defintionpoints(1));
		Record->EndPoint = Mirrored(Annotation.defintionpoints(3));
	}
}

void FVornicProtoSimReader::ProcessWebBrowserNode(FVornicLoadedWebBrowserData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeWebBrowser& Browser = Node.nodewebbrowser();
	Record->URL = Text(Browser.url());
	Record->Html = Text(Browser.html());
	// Below version 160005 the two fields are read crosswise: a document stating height 800 and
	// width 600 gives a record 800 wide and 600 high. Both lines must switch at the same version.
	Record->Width = Version >= 160005 ? Browser.width() : Browser.height();
	Record->Height = Version >= 160005 ? Browser.height() : Browser.width();
	Record->bShowUrl = Browser.show_url();
}

void FVornicProtoSimReader::ProcessInteractivePanelNode(FVornicLoadedInteractivePanelData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeInteractivePanel& Panel = Node.nodeinteractivepanel();
	Record->Html = Text(Panel.html());
	Record->Width = Panel.width();
	Record->Height = Panel.height();
}

// The same text field has meant different things over time, and several flags exist only to tell
// later code which behaviour the document expects.
void FVornicProtoSimReader::ProcessVariableWriterNode(FVornicLoadedVariableWriterData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeVariableWriter& Writer = Node.nodevariablewriter();
	Record->Prefix = Text(Writer.prefix());
	Record->Suffix = Text(Writer.suffix());
	Record->Justification = Text(Writer.justification());
	Record->VerticalJustification = Text(Writer.verticaljustification());
	// Editing needs both a version that knows the field and the flag itself, so older texts are
	// read-only.
	Record->bIsEditable = Version >= 10329 && Writer.editable();
	Record->bIsOldVarWriter = Version < 10311;
	// Up to 10223 the field holds the variable's name, so the guid is explicitly marked invalid.
	// From 10224 on it holds a guid, and VariableName is left alone.
	if (Version <= 10223)
	{
		Record->VariableName = Text(Writer.variable());
		Record->VariableGUID = FVornicGUID::InvalidGUID;
	}
	else
	{
		Record->VariableGUID = PackageManager->CreateGuid(Text(Writer.variable()));
	}
	Record->bHasGroups = Version < 10331;
	// Older documents wrap in the advanced way. Reading the missing field would give false and
	// change how they look.
	Record->bAdvancedWrapping = Version >= 140101 ? Writer.advancedwrapping() : true;
	Record->Color = FLinearColor(float(Writer.red()), float(Writer.green()), float(Writer.blue()), float(Writer.alpha()));
	Record->Group = Writer.group();
	Record->NumberOfDigits = Writer.numberofdigits();
	Record->StringLength = Writer.stringlength();
	Record->bIsStringLengthEnabled = Writer.isstringlengthenabled();
}

void FVornicProtoSimReader::ProcessSceneStateListerNode(FVornicLoadedSceneStateListerData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeSceneStateLister& Lister = Node.nodescenestatelister();
	Record->Title = Text(Lister.title());
	Record->MaxStringLength = Lister.maxstringlength();
	Record->SceneStatesPerPage = Lister.scenestatesperpage();
	Record->bIsMaxStringLengthEnabled = Lister.ismaxstringlengthenabled();
	Record->bIsListBackgroundEnabled = Lister.islistbackgroundcolorenabled();
	Record->TitleFontColor = Color(Lister.titlefontcolor());
	Record->ListBackgroundColor = Color(Lister.listbackgroundcolor());
	Record->SceneStateFontColor = Color(Lister.scenestatefontcolor());
}

// Sorts a camera into one of two forms, a 360 image or a plain camera that is a teleport target by
// default. The record's attributes must be filled before, as both forms consult them.
void FVornicProtoSimReader::ProcessVRCameraNode(FVornicLoadedVRCamNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeVRCamera& Camera = Node.nodevrcam();
	// Documents below 160003 do not supply a usable angle here, so they get 90; a missing field
	// would read as 0.
	Record->FOV = Version >= 160003 ? float(Camera.fov()) : 90.0f;
	FString Value;
	if (Camera.has_vr360imagedata())
	{
		Record->bIsTeleportCamera = false;
		Record->bIs360 = true;
		const VornicProtoBuf::Image360Data& Image = Camera.vr360imagedata();
		if (Image.has_image360())
		{
			FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(Image.image360().file()), Record->Image360Path);
		}
		if (Image.has_mask360())
		{
			FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(Image.mask360().file()), Record->Mask360Path);
		}
		// Off unless the attribute exists and says TRUE in any case.
		Record->bIgnoreMask = Record->GetValue(Value, TEXT("VisibleBehindWalls"), FString()) && Value.Equals(TEXT("TRUE"), ESearchCase::IgnoreCase);
		// Leaves before the plain-camera part, so bVisible keeps its earlier value for a 360
		// image.
		return;
	}
	Record->bIsTeleportCamera = true;
	Record->bIs360 = false;
	Record->bVisible = false;
	// Here the default is the other way round: a missing attribute or any text but FALSE keeps the
	// camera a teleport target.
	if (Record->GetValue(Value, TEXT("VRTeleportCamera"), FString()) && Value.Equals(TEXT("FALSE"), ESearchCase::IgnoreCase))
	{
		Record->bIsTeleportCamera = false;
	}
}

void FVornicProtoSimReader::ProcessSurveillanceCameraNode(FVornicLoadedSurveillanceCameraData* Record, const VornicProtoBuf::SceneNode& Node)
{
	Record->CameraGUID = PackageManager->CreateGuid(Text(Node.nodesurveillancecamera().vrcameraid()));
	Record->FOV = float(Node.nodesurveillancecamera().fov());
}

void FVornicProtoSimReader::ProcessVRHandsNode(FVornicLoadedVRHandsData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeVRHands& Hands = Node.nodevrhands();
	Record->bEquipOnSceneStart = Hands.equipped();
	// Documents hold the hand offset with the first axis mirrored, as the writer writes it (read as
	// stored, a hand would change sides on every save and reload).
	Record->HandTranslation = Mirrored(Hands.handtranslation());
	// Read as a number because a protobuf enum can carry values this build does not know. Only 0
	// and 1 are accepted; a 2, for instance, becomes 0.
	const int32 Side = int32(Hands.handside());
	Record->HandSide = Side == 0 || Side == 1 ? Side : 0;
}

void FVornicProtoSimReader::ProcessSocketNode(FVornicLoadedSocketNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeSnappingSocket& Socket = Node.nodesnappingsocket();
	Record->SocketType = Text(Socket.type());
	Record->SnapAngle = Socket.snapangle();
	// Switching on the number lets an unknown polarity fall to the default case, which leaves the
	// text empty instead of keeping an earlier one.
	switch (int32(Socket.polarity()))
	{
	case VornicProtoBuf::NodeSnappingSocket::Positive:
		Record->Polarity = TEXT("+");
		break;
	case VornicProtoBuf::NodeSnappingSocket::Negative:
		Record->Polarity = TEXT("-");
		break;
	default:
		Record->Polarity.Reset();
		break;
	}
}

void FVornicProtoSimReader::ProcesClippingPlaneNode(FVornicLoadedClipNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	const VornicProtoBuf::NodeClippingPlane& Plane = Node.nodeclipplane();
	Record->bHidePlane = Plane.hideplane();
	for (const std::string& Guid : Plane.clippableobjectsguids())
	{
		// Stored as guids without a lookup, so the plane may be read before the objects it clips.
		Record->ClippableObjects.Add(PackageManager->CreateGuid(Text(Guid)));
	}
}

void FVornicProtoSimReader::ProcessSkeletonJointNode(FVornicLoadedSkeletonJointData* Record, const VornicProtoBuf::SceneNode& Node)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID Key = Manager.CreateGuid(Text(Node.guid()));
	const TSharedPtr<FVornicLoadedSkeletonJointData> Parent = Manager.MapEntity<FVornicLoadedSkeletonJointData>(Manager.CreateGuid(Text(Node.parentguid())));
	// A joint with no parent record (none named, or not read yet) is a root too.
	Record->bIsRoot = !Parent || Parent->GetLoadedActorType() != EVornicLoadedActorKind::SkeletonJoint;
	Record->ReferenceTransform = FTransform(Matrix(Node.nodeskeletaljoint().initialposition()));
	// SkeletonNodes has to be filled before the joints are read. A joint that is not in the table
	// gets the invalid guid, so it belongs to no skeleton.
	const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>* Joint = SkeletonNodes.NodesByGuid.Find(Key);
	Record->SkeletonGUID = Joint ? (*Joint)->SkeletonGUID : FVornicGUID::InvalidGUID;
}

// Builds the whole quiz in one pass: general settings and style first, then each question with its
// answers. Ownership moves upwards with MoveTemp, from answer to question to quiz, so the local
// pointers are empty afterwards.
void FVornicProtoSimReader::ProcessQuizNode(FVornicLoadedQuizNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const VornicProtoBuf::NodeQuiz& Quiz = Node.nodequiz();
	Record->Width = Quiz.width();
	Record->Height = Quiz.height();
	Record->QuizData = MakeShared<FVornicLoadedQuizData>();
	FVornicLoadedQuizData& Data = *Record->QuizData;
	const VornicProtoBuf::QuestionList& List = Quiz.quizdata();
	Data.Title = Text(List.title());
	Data.TimeLimit = List.timelimit();
	// Only the exact text "Quiz" gives 0; an empty or unknown type counts as 1.
	Data.QuizType = List.type() == "Quiz" ? 0 : 1;
	Data.bShowCorrectAnswers = List.showcorrectanswers();
	Data.bShowFinalMark = List.showfinalmark();
	// An empty id is turned into the invalid guid directly, which marks a quiz that writes its
	// mark to no variable.
	Data.MarkVariable = List.markvariableid().empty() ? FVornicGUID::InvalidGUID : Manager.CreateGuid(Text(List.markvariableid()));
	const VornicProtoBuf::QuizStyle& Style = List.style();
	Data.Style.BackgroundAlpha = Style.backgroundalpha();
	Data.Style.BackgroundColor = Color(Style.backgroundcolor());
	Data.Style.BorderColor = Color(Style.bordercolor());
	Data.Style.PrimaryColor = Color(Style.primarycolor());
	Data.Style.SecondaryColor = Color(Style.secondarycolor());
	if (!List.image().empty())
	{
		// Loaded with the linear flag set, unlike the lightmap read for 3D objects above.
		Data.Image = Manager.LoadOrGetTexture(FileDirectory, Text(List.image()), true, true, false);
	}
	int32 StarsCut = 0;
	for (const VornicProtoBuf::Question& Question : List.questions())
	{
		TUniquePtr<FVornicLoadedQuestion> Loaded;
		if (Question.QuestionSubtype_case() == VornicProtoBuf::Question::kStarRating)
		{
			TUniquePtr<FVornicLoadedRatingQuestion> Rating = MakeUnique<FVornicLoadedRatingQuestion>();
			Rating->NumberOfStars = Question.starrating().numberofstart();
			// With a limit of 100, a question stating 250 stars is read as one with 100. The
			// question is kept, and the cut is only counted here and reported once after the loop.
			if (Rating->NumberOfStars > MaxRatingStars.Get())
			{
				Rating->NumberOfStars = MaxRatingStars.Get();
				++StarsCut;
			}
			Loaded = MoveTemp(Rating);
		}
		else
		{
			// Anything that is not a star rating is read as multiple choice. If the document sets
			// neither, the getter returns an empty default and the question ends up without
			// answers.
			const VornicProtoBuf::MultichoiceQuestionData& Multi = Question.multichoice();
			TUniquePtr<FVornicLoadedMultiChoiceQuestion> Choice = MakeUnique<FVornicLoadedMultiChoiceQuestion>();
			Choice->ChoiceType = Multi.choicetype() == "Text" ? 1 : 0;
			// "Any" gives 2, "All" gives 1 and any other text gives 0.
			Choice->GradingMode = Multi.gradingmode() == "Any" ? 2 : (Multi.gradingmode() == "All" ? 1 : 0);
			// Marks per answer apply only in mode 2; in the other modes the document's flag is
			// ignored.
			Choice->bUseMarks = Choice->GradingMode == 2 && Multi.usemarks();
			for (const VornicProtoBuf::Choice& Source : Multi.choices())
			{
				TUniquePtr<FVornicLoadedMultiChoiceAnswer> Answer;
				if (Source.SubType_case() == VornicProtoBuf::Choice::kTextChoice)
				{
					// The underscore keeps the local from hiding the Text function, which the next
					// line calls.
					TUniquePtr<FVornicLoadedTextChoice> Text_ = MakeUnique<FVornicLoadedTextChoice>();
					Text_->Text = Text(Source.textchoice().text());
					Answer = MoveTemp(Text_);
				}
				else
				{
					TUniquePtr<FVornicLoadedNodeChoice> NodeChoice = MakeUnique<FVornicLoadedNodeChoice>();
					// A choice with no subtype also lands here and gets the invalid guid, so it
					// stays in the list but points to no node.
					NodeChoice->NodeID = Source.SubType_case() == VornicProtoBuf::Choice::kSceneNodeChoice
						? Manager.CreateGuid(Text(Source.scenenodechoice().nodeid()))
						: FVornicGUID::InvalidGUID;
					Answer = MoveTemp(NodeChoice);
				}
				// The common fields are set once for both kinds of choice, which is why they wait
				// until Answer holds one of them.
				Answer->ChoiceGUID = Manager.CreateGuid(Text(Source.guid()));
				Answer->Label = Text(Source.label());
				Answer->bCorrectAnswer = Source.correctanswer();
				// A mark that is unset, zero or negative becomes 100, while 25 stays 25. An answer
				// worth nothing therefore cannot be expressed by a mark of 0.
				Answer->Mark = Source.mark() > 0.0 ? Source.mark() : 100.0;
				Choice->Answers.Add(MoveTemp(Answer));
			}
			Loaded = MoveTemp(Choice);
		}
		// From here on both kinds of question are treated alike through the base type. Loaded is
		// set in either branch above, so it is not null.
		Loaded->bGlow = Question.glow();
		for (const std::string& Attached : Question.attachednodes())
		{
			Loaded->AttachedNodes.Add(Manager.CreateGuid(Text(Attached)));
		}
		Loaded->ID = Text(Question.id());
		Loaded->Text = Text(Question.text());
		Data.Questions.Add(MoveTemp(Loaded));
	}
	if (StarsCut > 0)
	{
		// One line per quiz, however many questions were cut, so that a large document does not
		// flood the log.
		UE_LOG(LogVornicReaderNodeKinds, Warning, TEXT("A quiz has %d rating question(s) of more than %d stars; they show %d"), StarsCut,
			MaxRatingStars.Get(), MaxRatingStars.Get());
	}
}
