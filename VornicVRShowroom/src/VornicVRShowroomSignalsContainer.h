#pragma once

// The application-wide hub of signals through which the showroom's windows and services talk
// without knowing each other. It declares signals only.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class CVornicVRShowroomCatalog;
class CVornicVRShowroomPackage;
class CVornicVRShowroomResource;
class CVornicVRShowroomViewers;
class CVornicVRShowroomTagButton;
class CVornicVRShowroomPackageButton;
class CVornicVRShowroomCatalogButton;

class CVornicVRShowroomSignalsContainer : public QObject
{
	Q_OBJECT
public:
	static CVornicVRShowroomSignalsContainer* GetInstance(QObject* parent);
	explicit CVornicVRShowroomSignalsContainer(QObject* parent);
	~CVornicVRShowroomSignalsContainer() override;

signals:
	void closeMainWindow();
	void minimizeMainWindow();
	void disableTheBackground();
	void enableTheBackground();
	void changeDialogValue();
	void increaseDialodvalueBy(int);
	void closeMainWindowMissingData();
	void clickUserMenu();
	void startTheProgressBarForLoading();
	void endTheProgressBarForLoading();
	void newCatalogHasBeenChoosed(QString ID);
	void currentCatalogHasBeenChanged();
	void currentCatalogIsNULL();
	void newCatalogButtonHasBeenClicked(CVornicVRShowroomCatalogButton* newPackageButton);
	void currentCatalogButtonHasBeenChanged();
	void currentCatalogButtonIsNULL();
	void saveCatalogButtonData();
	void highLightCatalogButton(QRect);
	void newCatalogHasBeenAdded();
	void newPrivateCatalogHasBeenAdded();
	void newCatalogHasBeenAddedSelectedFillData(CVornicVRShowroomCatalog*);
	void startSearchingForNetworkCatalogs();
	void startModifyingComboBoxList();
	void CatalogChangedModifyComboBox();
	void setCatalogReadyToRead();
	void publicCatalogIsSelected();
	void sendCatalogInformation(CVornicVRShowroomCatalog*, CVornicVRShowroomResource*);
	void UpdateComboBoxForPrivateCatalog();
	void DeleteAComboBoxItem(CVornicVRShowroomCatalog*);
	void newTagButtonHasBeenClicked(CVornicVRShowroomTagButton* newTagButton);
	void currentTagButtonHasBeenChanged();
	void currentTagButtonIsNULL();
	void refreshCurrentCatalogVisibleTag();
	void newVisibleTagHasBeenAdded();
	void editPackageTags();
	void startEditMood();
	void endEditMood();
	void saveEdits();
	void dropEnded();
	void browsed();
	void fileBrowsed();
	void missingDataExist();
	void browseAnotherImage();
	void editingPackageCompleteSuccessfully();
	void addingNewPackage();
	void packageDeleted();
	void newPackageButtonHasBeenClicked(CVornicVRShowroomPackageButton* newPackageButton);
	void currentPackageButtonHasBeenChanged();
	void currentPackageButtonIsNULL();
	void highLightPackageButton(QRect);
	void filePacked();
	void newPackageHasBeenAdded();
	void addingResourceProcess();
	void SpecificPackageHasBeenClicked(CVornicVRShowroomPackage*);
	void searchPackages(QString);
	void startLookingForPublic();
	void SortPackages();
	void incresetheLikeCounter(QString);
	void decresetheLikeCounter(QString);
	void isTheCurrentPackagePublic(QString);
	void deletePublicPackage();
	void publicPackageDeleted();
	void DeletingPublicPackageFailedSignal();
	void sendRequestToDeletePackage();
	void checkThePackageOwner();
	void notThePackageOwner();
	void userIsThePackageOwner();
	void checkTheAbilityToUpload(bool EditResourceFlag = false, QString currentCatalogGuid = QString(), QString currenPackageGuid = QString());
	void uploadTheSelectedPackage();
	void aboveTheAllowableSize();
	void cancelUploading();
	void startUploading();
	void finishUploading();
	void uploadingFailed();
	void thisPackageIsAlreadyExist();
	void CheckIfExistOnServer();
	void checkResourceGuid(QString);
	void continueUploadingProcess();
	void cancelUploadingProcess();
	void thisResourceIsNotExist(QString);
	void thisResourceIsAlreadyExist(QString);
	void thisPackageIsNotUploadedOnServer(QString);
	void thisPackageIsAlreadyUploadedOnServer(QString);
	void ImageDoesNotExistStartUploadingIt(QString);
	void ImageUploadedSuccessfullyUpdateSever();
	void completeUploadingProcessAfterCopyRightConfirmation();
	void ResourcesHasBeenAddedSuccessfullyCompleteUploading();
	void downloadingFinished();
	void downloadingFailed();
	void loginDataEntered(QString, QString);
	void loginSuccessfully();
	void loginUnsuccessfully();
	void ErrorExist();
	void userEntered();
	void userLogout();
	void logoutSuccessfully();
	void registerDataEntered(QString, QString, QString, QString);
	void registerSuccessfully(QString, QString, QString, QString);
	void registerUnsuccessfully();
	void enterValidFirstName(QString);
	void enterValidLastName(QString);
	void invalidOldPasswordError();
	void emailIsAlreadyExist(QString);
	void checkYourEmailMessage(QString);
	void passwordRestrictionError();
	void confirmationPasswordError();
	void userEnterEmailForForgetPassword(QString);
	void thisEmailDoesntHaveAccount();
	void passwordWasSentToEmail();
	void noConnectionAvailable();
	void internalServerError();
	void changeUserPassword(QString, QString, QString);
	void closeChangePasswordDialog();
	void networkHasBeenChoosen();
	void loginfromNetworkLoginDialog();
	void resendConfirmationEmail();
	void newViewerHasBeenAddedSelectedFillData(CVornicVRShowroomViewers*);
	void highLightViewerButton(QRect);
	void addingNewUser(QString);
	void givePermissionsUserExist();
	void addThisEmail();
	void getThisViewerCatalogs();
	void updateViewerCatalogs();
	void clickedViewerButtonReleased();
	void SendAddNewCatalogRequest(CVornicVRShowroomCatalog*);
	void SendRemovePrivateCatalogRequest(CVornicVRShowroomCatalog*);
	void SendCatalogEditInfoRequest(CVornicVRShowroomCatalog*);
	void CallSendCatalogEditInfoRequestFuncion(CVornicVRShowroomCatalog*);
	void SendRemoveCatalogViewerRequest(CVornicVRShowroomCatalog*, CVornicVRShowroomViewers*);
	void SendAddCatalogViewerRequest(CVornicVRShowroomCatalog*, CVornicVRShowroomViewers*);
	void SendEditCatalogViewerRequest(CVornicVRShowroomViewers*);
	void CheckTheViewerStatus();

private:
	static CVornicVRShowroomSignalsContainer* m_instance;
};
