// Kind 2's loader: the main UI, the card sheet and the three tile reels, the lamps, tables,
// blinkers and effects of the extra prizes, the round's panels, music and texts.
#include <cstdio>
#include <ctime>
#include <string>

#include "games/core/SlotGame.h"
#include "net/ClientGlobals.h"
#include "net/NetTask.h"

namespace {

// Idle sleep, in milliseconds, given to the app while this game is loaded.
constexpr int kMahjongIdleSleepMs = 20;

}  // namespace

// Returns the round to its idle state 0, ends any free-game series and releases the extra-prize
// pieces, effects and texts that LoadMahjongGame creates, so the next load starts from empty
// pointers.
void CSlotGame::UnloadMahjongGame() {
  m_nMahjongState = 0;
  m_bFreeGames = m_nFreeGames = m_bFreePaused = 0;
  m_pDiceLamps.reset();
  m_pWinTable.reset();
  m_pFreeAward.reset();
  m_pAllMahjong.reset();
  m_pWinLineBlink.reset();
  m_pCardAnimSet.reset();
  m_pPayTable.reset();
  m_pHeavenlyHand.reset();
  m_Effects.clear();
  m_JackpotEffect.m_aniEffect.Cleanup();
  m_JackpotEffect.m_pSound.reset();
  m_JackpotEffect.m_nRemaining = 0;
  m_pFreeLuckSound.reset();
  m_strFreeLuck.clear();
  m_strFreeInfo.clear();
}

// Builds each piece in order. It returns 1, or 0 after ReportLoadError at the first required piece
// that fails, and no later piece is then created. The dice lamps and the pool panel come before
// the win table, and the blinker comes before the all-mahjong effect, because each later piece is
// loaded with the earlier one.
int CSlotGame::LoadMahjongGame(const char* /*folder*/) {
  if (CZqApp* app = CZqFunc::GetZqApp()) app->SetIdleSleep(kMahjongIdleSleepMs);
  UnloadMahjongGame();
  CZqEngine* engine = m_pEngine;
  // The reels' strips are filled at random.
  zq_srand(static_cast<unsigned>(std::time(nullptr)));

  // A folder that cannot be played leaves the client as a missing screen does.
  const auto fail = [this]() {
    ReportLoadError();
    return 0;
  };

  if (!LoadMainUI()) return fail();

  m_CardSheet = std::make_unique<CCardSheet>(engine);
  const std::string sheet = m_Config.GetString("MAIN", "CardImageList", "");
  // Without a CardImageList name the sheet stays unloaded, yet every reel is still handed its
  // pointer.
  if (!sheet.empty()) m_CardSheet->Load(sheet.c_str());

  char section[32];
  // Reads TB_1, TB_2 and so on, and stops at the first section whose table_size is missing or not
  // above zero. With TB_1 to TB_3 set and no TB_4, three reels are made, each filled from the seed
  // above.
  for (int i = 1;; ++i) {
    std::snprintf(section, sizeof(section), "TB_%d", i);
    if (m_Config.GetLong(section, "table_size", "0") <= 0) break;
    auto* reel = new CCardReel(engine);
    reel->Load(m_Config, section, m_CardSheet.get());
    reel->FillRandomTiles();
    m_CardReels.push_back(reel);
  }

  m_pDiceLamps = std::make_unique<CDiceLamps>(engine);
  if (!m_pDiceLamps->Load(m_Config)) return fail();

  m_pPoolPanel = FindPanel("pool");
  if (!m_pPoolPanel) return fail();
  // The pool panel starts hidden; the win table slides inside it.
  m_pPoolPanel->SetVisible(0);

  m_pWinTable = std::make_unique<CTableSlide>();
  if (!m_pWinTable->Load(engine, m_pPoolPanel, m_pDiceLamps.get(), m_Config, "WINTABLELT")) return fail();

  m_pFreeAward = std::make_unique<CFreeAwardHighlight>();
  m_pFreeAward->Load(engine, m_Config);

  // Face i takes the first character of key "i" in MJ9LINE. A missing key leaves 0, which
  // StartBonusRows never matches, and slot kMahjongFaces ends the string.
  for (int i = 0; i < kMahjongFaces; ++i) {
    const char key[2] = {static_cast<char>('0' + i), 0};
    const std::string letter = m_Config.GetString("MJ9LINE", key, "");
    m_szMahjongLetters[i] = letter.empty() ? 0 : letter[0];
  }
  m_szMahjongLetters[kMahjongFaces] = 0;

  m_pWinLineBlink = std::make_unique<CWinLineBlink>(engine);
  if (!m_pWinLineBlink->Load(m_Config)) return fail();

  m_pAllMahjong = std::make_unique<CAllMahjongEffect>();
  if (!m_pAllMahjong->Load(engine, m_Config, m_pWinLineBlink.get())) return fail();

  m_pCardAnimSet = std::make_unique<CCardAnimSet>(engine);
  const std::string cards = m_Config.GetString("ANIMATIONCONFIG", "config", "");
  if (!m_pCardAnimSet->Load(cards.c_str())) return fail();

  m_pPayTable = std::make_unique<CPayTableSlide>(engine);
  if (!m_pPayTable->Load(m_Config, "WIN_TABLE")) return fail();

  m_pControlPanel = CreateSubPanel("SPIN_PANEL", 1);
  m_pAutoStopPanel = CreateSubPanel("STOP_PANEL", 0);
  m_pFreePanel = CreateSubPanel("FREE_PANEL", 0);
  m_pFreePanel2 = CreateSubPanel("FREE_PANEL2", 0);
  // All four sub-panels are required; EndMahjongRound and the free-game steps add and remove them.
  if (!m_pControlPanel || !m_pAutoStopPanel || !m_pFreePanel || !m_pFreePanel2) return fail();

  LoadMusic();
  const std::string freeluck = m_Config.GetString("MUSIC", "freeluck", "");
  if (!freeluck.empty()) m_pFreeLuckSound.reset(engine->FindSound(freeluck.c_str()));

  m_pHeavenlyHand = std::make_unique<CHeavenlyHandEffect>(engine);
  // The heavenly hand is optional: without its pictures it shows nothing and ends at once.
  m_pHeavenlyHand->Load(m_Config);

  m_JackpotEffect.Load(engine, m_Config, "EFFECT_JACKPOT");

  // Loads EFFECT_1, EFFECT_2 and so on until a section has no image. Each effect starts at once,
  // and UpdateMahjongGame updates it every frame.
  for (int i = 1;; ++i) {
    std::snprintf(section, sizeof(section), "EFFECT_%d", i);
    if (std::string(m_Config.GetString(section, "image", "")).empty()) break;
    auto effect = std::make_unique<CSlotEffect>(engine);
    effect->Load(engine, m_Config, section);
    StartEffect(effect.get());
    m_Effects.push_back(std::move(effect));
  }

  m_nFlag = m_Config.GetLong("FLAG", "flag", "0");
  if (CZqUIPanel* table = FindPanel(ZQ_GBK("赔率表")); table && table->IsVisible()) table->SetVisible(0);

  char text[kTextBufferSize];
  m_Config.GetString(text, sizeof(text), "TEXT", "freeluck", "");
  // Zeroing the last byte ends a value that fills the buffer. Freeinfo later serves as the format
  // for the free-games-left counter.
  text[sizeof(text) - 1] = 0;
  m_strFreeLuck = text;
  m_Config.GetString(text, sizeof(text), "TEXT", "freeinfo", "");
  text[sizeof(text) - 1] = 0;
  m_strFreeInfo = text;

  ShowEntryState();
  // The reel stop buttons stay off until a result starts the reels.
  EnableReelStopButtons(0);
  return 1;
}
