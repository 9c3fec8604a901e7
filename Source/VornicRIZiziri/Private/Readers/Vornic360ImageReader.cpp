#include "Readers/Vornic360ImageReader.h"

#include "Data/VornicTransform.h"
#include "Readers/VornicReaderPackage.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A plain file this process may read: a pipe or device named like a picture would never end a read.
bool IsReadablePictureFile(const FString& Path)
{
	const FTCHARToUTF8 Name(*Path);
	struct stat Info {};
	return ::stat(Name.Get(), &Info) == 0 && S_ISREG(Info.st_mode) && ::access(Name.Get(), R_OK) == 0;
}
} // namespace

void FVornic360ImageReader::SupportedExtensions(TArray<FString>& OutExtensions)
{
	OutExtensions.Add(TEXT("jpg"));
	OutExtensions.Add(TEXT("jpeg"));
	OutExtensions.Add(TEXT("png"));
	OutExtensions.Add(TEXT("bmp"));
}

bool FVornic360ImageReader::IsSupported(const FString& Extension)
{
	TArray<FString> Extensions;
	SupportedExtensions(Extensions);
	return Extensions.ContainsByPredicate([&](const FString& Known) { return Known.Equals(Extension, ESearchCase::IgnoreCase); });
}

bool FVornic360ImageReader::Init(const FReaderInitData& InitData)
{
	FilePath = InitData.FilePath;
	return true;
}

void FVornic360ImageReader::ReadAsync()
{
	// A picture that is not there, or cannot be read, fails the read rather than opening an empty scene.
	if (FilePath.IsEmpty() || !IsReadablePictureFile(FilePath))
	{
		return;
	}
	FVornicReaderPackageManager& Manager = *PackageManager;
	Manager.SendProgress(99, TEXT("360-Image"), TEXT("Opening 360-Image Scene."), 0, 0);
	Manager.ApplySceneType(1);
	FMatrix Scale = FMatrix::Identity;
	Scale.M[0][0] = 100.0;
	Scale.M[1][1] = 100.0;
	Scale.M[2][2] = 100.0;
	Manager.ApplyDocumentNodeData(Scale);
	CreateVRCamera(FilePath);
	bSuccess = true;
}

void FVornic360ImageReader::CreateVRCamera(const FString& PicturePath)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID CameraKey = Manager.GenGuid();
	const FVornicGUID TransformKey = Manager.GenGuid();
	TSharedPtr<FVornicLoadedData> TransformRecord;
	FVornicTransform* Transform = Manager.CreateVornicObject<FVornicTransform, FVornicLoadedData>(TransformKey, TransformRecord);
	Transform->SetTransform(FTransform::Identity, false, false, true);
	Manager.FinishLoad(TransformRecord);

	TSharedPtr<FVornicLoadedVRCamNodeData> Camera = Manager.CreateActorData<FVornicLoadedVRCamNodeData>(CameraKey);
	Camera->Name = TEXT("360Image_Cam");
	const TSharedPtr<FVornicLoadedNodeData> Document = Manager.MapEntity<FVornicLoadedNodeData>(Manager.Package->PackageGUID);
	if (Document && Document->GetLoadedActorType() == EVornicLoadedActorKind::DocumentNode)
	{
		Camera->Parent = Document;
	}
	Camera->TransformReference = TransformRecord->Reference;
	Camera->GlobalTransform = Camera->Parent ? Transform->GetTransform() * Camera->Parent->GlobalTransform : Transform->GetTransform();
	Camera->bIsTeleportCamera = false;
	Camera->bIs360 = true;
	Camera->bIgnoreMask = false;
	Camera->Image360Path = PicturePath;
	Manager.FinishLoad(Camera);
}
