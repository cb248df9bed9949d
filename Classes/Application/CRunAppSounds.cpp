/*
 * Builds and tears down the application's sound bank and two players. A sub-application's players
 * are built on its parent's, so the parent's come first. Building releases any earlier set, and
 * releasing stops the sounds before the bank and players go.
 */
#include "CALPlayer.h"
#include "CRunApp.h"
#include "CSoundBank.h"
#include "CSoundPlayer.h"

void CRunApp::makeSounds() {
    releaseSounds();
    CRunApp* parent = isSubApp ? parentApp : nullptr;
    ALPlayer = parent != nullptr ? CALPlayer::initWithPlayer(parent->ALPlayer.get()) : CALPlayer::init();
    soundBank = CSoundBank::initWithApp(file);
    soundPlayer = parent != nullptr ? CSoundPlayer::initWithBank(soundBank.get(), parent->soundPlayer.get())
                                    : CSoundPlayer::initWithBank(soundBank.get());
    soundBank->soundPlayer = soundPlayer.get();
    soundBank->ALPlayer = ALPlayer.get();
}

void CRunApp::releaseSounds() {
    if (soundPlayer) soundPlayer->stopAllSounds();
    soundBank.reset();
    soundPlayer.reset();
    ALPlayer.reset();
}
