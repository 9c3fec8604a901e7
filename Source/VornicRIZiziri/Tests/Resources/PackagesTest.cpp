// Package saving and enterprise packages as scripts see them: which requests are refused and with
// which answer (the flag before the message), a download that answers once at its end, and the key
// never being part of an answer.
#include "ResourcesTestWorld.h"

#include "Package/VRPackageTypes.h"

using namespace VornicResourcesTests;

namespace
{
	class Packages : public FResourcesTest
	{
	protected:
		const FVornicFinishedExecution* Enterprise(const FString& PathOrUrl, int64 ContextID)
		{
			Utils->AddEnterpriseVRPackageToViewer(PathOrUrl, ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		void ExpectAnswer(const FVornicFinishedExecution* Answer, bool bSuccess, const TCHAR* Message)
		{
			ASSERT_NE(Answer, nullptr);
			EXPECT_EQ(Answer->bSuccess, bSuccess);
			ASSERT_EQ(Answer->Outputs.Num(), 3);
			EXPECT_EQ(Flag(*Answer, 1), bSuccess);
			EXPECT_EQ(Text(*Answer, 2), FString(Message));
		}
	};
}

TEST_F(Packages, EnterpriseRequestsThatCannotBeServedAnswerWhy)
{
	ExpectAnswer(Enterprise(TEXT("https://example.test/tour.vrpackage"), 1), false, TEXT("Not an enterprise package"));
	ExpectAnswer(Enterprise(ToF(Folder.Path("tour.zip")), 2), false, TEXT("Not an enterprise package"));

	// An existing file whose key is not in the key store.
	ASSERT_TRUE(Folder.Write("locked.EVRPACKAGE", "not a zip"));
	ExpectAnswer(Enterprise(ToF(Folder.Path("locked.EVRPACKAGE")), 3), false, TEXT("Enterprise key not found"));

	// A missing file is asked of the download, which fails.
	ExpectAnswer(Enterprise(ToF(Folder.Path("missing.evrpackage")), 4), false, TEXT("Download failed"));

	// A package that cannot be deciphered.
	Utils->DecryptEnterprisePackage(ToF(Folder.Path("locked.EVRPACKAGE")), TEXT("secret-key"), 5);
	ASSERT_TRUE(WaitFor([&] { return Finished(5) != nullptr; }));
	ExpectAnswer(Finished(5), false, TEXT("Decryption failed"));
	for (int64 ContextID = 1; ContextID <= 5; ++ContextID)
	{
		EXPECT_FALSE(Text(*Finished(ContextID), 2).Contains(TEXT("secret-key")));
	}

	// Without a waiting context nothing is answered.
	Utils->AddEnterpriseVRPackageToViewer(TEXT("https://example.test/tour.vrpackage"), -1);
	EXPECT_EQ(Finished(-1), nullptr);
}

TEST_F(Packages, ADownloadAnswersOnceAtItsEnd)
{
	for (int32 Progress : {0, 37, 100})
	{
		Utils->OnEnterpriseVRPackageRequestUpdate(nullptr, Progress, 9);
		EXPECT_EQ(Finished(9), nullptr) << Progress;
	}
	Utils->OnEnterpriseVRPackageRequestUpdate(nullptr, -1, 9);
	ExpectAnswer(Finished(9), false, TEXT("Download failed"));

	// A finished download that is no enterprise package adds nothing and succeeds.
	TSharedPtr<FVRPackageCache> Plain = MakeShared<FVRPackageCache>();
	Plain->MetaData = MakeShared<FVRPackageMetaData>();
	Utils->OnEnterpriseVRPackageRequestUpdate(Plain, -1, 10);
	ExpectAnswer(Finished(10), true, TEXT(""));
}

TEST_F(Packages, ASaveThatCannotBeMadeAnswersAtOnceWithAnEmptyName)
{
	Utils->SaveVRPackage(TEXT("sub/Tour.zip"), 20);
	const FVornicFinishedExecution* Answer = Finished(20);
	ASSERT_NE(Answer, nullptr);
	EXPECT_FALSE(Answer->bSuccess);
	ASSERT_EQ(Answer->Outputs.Num(), 3);
	EXPECT_EQ(Text(*Answer, 1), TEXT(""));
	EXPECT_FALSE(Flag(*Answer, 2));

	// A finished save answers the package's file name without folders.
	Utils->OnSavePackageFinished(true, ToF(Resource("Tour.vrpackage")), 21);
	ASSERT_NE(Finished(21), nullptr);
	EXPECT_TRUE(Finished(21)->bSuccess);
	EXPECT_EQ(Text(*Finished(21), 1), TEXT("Tour.vrpackage"));
	EXPECT_TRUE(Flag(*Finished(21), 2));
}

using PackagesOnListenServer = TResourcesTestIn<NM_ListenServer>;

TEST_F(PackagesOnListenServer, SavingIsRefusedOnAConnectedViewer)
{
	Utils->SaveVRPackage(TEXT("Tour"), 30);
	ASSERT_NE(Finished(30), nullptr);
	EXPECT_FALSE(Finished(30)->bSuccess);
	EXPECT_EQ(Text(*Finished(30), 1), TEXT(""));
	EXPECT_FALSE(fs::exists(Resource("Tour.vrpackage")));
}
