/*
 * Holds the displayed title of each catalogue machine as constant data and hands the whole table
 * out as a read-only view. machineTitle searches it by id, and the catalogue build copies the text
 * it finds into its rows. The order here is only for reading: the order in which machines are
 * listed comes from the catalogue's own id list. Adding a machine therefore takes a row here, its
 * id in that list with the count raised, and an id range that covers it. Nothing in the table ties
 * it to that list at compile time, so a forgotten row shows up as an empty title.
 */
#include "machineCatalog.h"

namespace reelhostNS {

namespace {

// By catalogue group and id. A new machine gets a title of its own here:
// the catalogue test fails on a missing or repeated one.
constexpr MachineTitle kMachineTitles[] = {
    // reels1: classic three-reel machines
    {1001, "Golden Sevens"}, {1002, "Seventh Heaven"}, {1003, "Bar None"}, {1004, "Diamond Bells"},
    {1005, "Red Hot Reels"}, {1006, "Classic Sevens"}, {1007, "Red Hot Fruits"}, {1008, "Wild Diamonds"},
    {1009, "Silver Bars"}, {1010, "Double Stars"}, {1011, "Cash Register"}, {1012, "Triple Jackpot"},
    {1013, "Mint Sevens"}, {1014, "Gold Standard"}, {1015, "Penny Arcade"}, {1016, "Blazing Reels"},
    {1017, "Lucky Jackpot"}, {1018, "Classic Crown"}, {1019, "Vegas Cherries"}, {1020, "Classic Diamonds"},
    {1021, "Ruby Sevens"}, {1022, "Wild Bells"}, {1023, "Silver Reels"}, {1024, "Wild Sevens"},
    {1025, "Royal Fruits"}, {1026, "Sapphire Bars"}, {1027, "Royal Bars"}, {1028, "Firecracker Sevens"},
    {1029, "Double Crown"}, {1030, "Blazing Fruits"}, {1031, "Vegas Sevens"}, {1032, "Golden Bars"},
    {1033, "Vegas Stars"}, {1034, "Jackpot Junction"}, {1035, "Bell Tower"}, {1036, "Fruit Cocktail"},
    {1037, "Classic Cherries"}, {1038, "Golden Horseshoe"}, {1039, "Big Apple Bars"}, {1040, "Red Hot Bells"},
    {1041, "Atomic Cherries"}, {1042, "Silver Sevens"}, {1043, "Double Diamonds"}, {1044, "Golden Cherries"},
    {1045, "Triple Bells"}, {1046, "Golden Reels"}, {1047, "Diamond Jackpot"}, {1048, "Lucky Fruits"},
    {1049, "Diamond Cherries"}, {1050, "Sevens Galore"},
    // creels: classic reels and video machines
    {2001, "Lucky Crown"}, {2002, "Diamond Fruits"}, {2003, "Vegas Diamonds"}, {2004, "Classic Bars"},
    {2005, "Red Hot Stars"}, {2006, "Starlight Sevens"}, {2007, "Silver Jackpot"}, {2008, "Double Sevens"},
    {2009, "Cherry Jubilee"}, {2010, "Triple Stars"}, {2011, "Royal Reels"}, {2012, "Melon Madness"},
    {2013, "Boardwalk Bells"}, {2014, "Blazing Sevens"}, {2015, "Lucky Diamonds"}, {2016, "Golden Stars"},
    {2017, "Vegas Bells"}, {2018, "Classic Reels"}, {2019, "Diamond Sevens"}, {2020, "Wild Fruits"},
    {2021, "Silver Cherries"}, {2022, "Wild Bars"}, {2023, "Blue Moon Bars"}, {2024, "Cash Cow"},
    {2025, "Sugar Sevens"}, {2026, "Moneybags"}, {2027, "Double Bars"}, {2028, "Blazing Stars"},
    {2029, "Triple Reels"}, {2030, "High Roller"}, {2031, "Vegas Crown"}, {2032, "Lucky Cherries"},
    {2033, "Midway Sevens"}, {2034, "Sunny Cherries"}, {2035, "Bell Ringer"}, {2036, "Red Hot Crown"},
    {2037, "Wheel of Sevens"}, {2038, "Red Hot Diamonds"}, {2039, "Double Cherries"}, {2040, "Silver Bells"},
    {2041, "Double Reels"}, {2042, "Golden Jackpot"}, {2043, "Silver Dollar"}, {2044, "Lucky Clover"},
    {2045, "Pharaoh's Gold"}, {2046, "Ocean Empire"}, {2047, "Samurai Riches"}, {2048, "Ocean Quest"},
    {2049, "Pirate Treasure"}, {2050, "Atlantis Fortune"},
    // reels3: line machines
    {3001, "Atlantis Secrets"}, {3002, "Pirate Quest"}, {3003, "Atlantis Legend"}, {3004, "Mystic Fortune"},
    {3005, "Coral Reef Riches"}, {3006, "Mystic Kingdom"}, {3007, "Safari Riches"}, {3008, "Dragon Secrets"},
    {3009, "Eagle Canyon"}, {3010, "Dragon Legend"}, {3011, "Aztec Empire"}, {3012, "Pharaoh's Riches"},
    {3013, "Ocean Kingdom"}, {3014, "Jungle Treasure"}, {3015, "Atlantis Gems"}, {3016, "Jungle Empire"},
    {3017, "Samurai Gold"}, {3018, "Golden Pagoda"}, {3019, "Samurai Secrets"}, {3020, "Mystic Quest"},
    {3021, "Viking Treasure"}, {3022, "Galaxy Fortune"}, {3023, "Viking Empire"}, {3024, "Savanna Sunset"},
    {3025, "Double Jackpot"}, {3026, "Fruit Stand"}, {3027, "Triple Cherries"}, {3028, "Hot Streak"},
    {3029, "Jolly Jokers"}, {3030, "Lucky Bells"}, {3031, "Liberty Bells"}, {3032, "Lucky Sevens"},
    {3033, "Plum Crazy"}, {3034, "Lemon Drops"}, {3035, "Double Down"}, {3036, "Jukebox Gold"},
    {3037, "Wild Crown"}, {3038, "Silver Fruits"}, {3039, "Topaz Stars"}, {3040, "Lucky Horseshoe"},
    {3041, "Hot Pepper Reels"}, {3042, "Golden Bells"}, {3043, "Blazing Jackpot"}, {3044, "Bars and Stripes"},
    {3045, "Blazing Cherries"}, {3046, "Nickel Row"},
    // reels4: video machines
    {4001, "Atlantis Kingdom"}, {4002, "Pirate Riches"}, {4003, "Samurai Gems"}, {4004, "Tiki Treasure"},
    {4005, "Safari Legend"}, {4006, "Galaxy Empire"}, {4007, "Viking Riches"}, {4008, "Dragon Kingdom"},
    {4009, "Aztec Treasure"}, {4010, "Pharaoh's Gems"}, {4011, "Lost City Quest"}, {4012, "Jungle Gold"},
    {4013, "Atlantis Empire"}, {4014, "Jungle Secrets"}, {4015, "Samurai Quest"}, {4016, "Mystic Treasure"},
    {4017, "Samurai Fortune"}, {4018, "Mystic Empire"}, {4019, "Pirate Kingdom"}, {4020, "Galaxy Quest"},
    {4021, "Viking Secrets"}, {4022, "Safari Fortune"}, {4023, "Aztec Legend"}, {4024, "Safari Kingdom"},
    {4025, "Dragon Riches"},
    // reels5: jackpot machines
    {5001, "Supreme Bonanza"}, {5002, "Titan Fortune"},
    // reels6: deluxe machines
    {6001, "Supreme Treasury"}, {6002, "Crown Fortune"}, {6003, "Majestic Bonanza"}, {6004, "Crown Gold"},
    {6005, "Platinum Riches"}, {6006, "Imperial Treasury"}, {6007, "Platinum Millions"},
    // reels7: feature machines
    {7001, "Ivory Parade"}, {7002, "Gatsby Lines"}, {7003, "Jewel Royale"},
    // reels8: bonus machines
    {8001, "Castle Escape"}, {8002, "Island Hunt"}, {8003, "Gold Rush Voyage"}, {8004, "Jungle Jamboree"},
    {8005, "Moonlight Mine"}, {8006, "Big Top Circus"}, {8007, "Moonlight Expedition"}, {8008, "Treasure Escape"},
    {8009, "Carnival Nights"}, {8010, "Treasure Party"}, {8011, "Wizard's Bonanza"}, {8012, "Arctic Expedition"},
    {8013, "Wizard's Quest"}, {8014, "Desert Voyage"}, {8015, "Castle Adventure"}, {8016, "Island Bonanza"},
    {8017, "Castle Heist"}, {8018, "Circus Quest"}, {8019, "Moonlight Masquerade"}, {8020, "Circus Adventure"},
    {8021, "Carnival Voyage"}, {8022, "Gold Rush Bonanza"}, {8023, "Carnival Mine"}, {8024, "Arctic Heist"},
    {8025, "Haunted Hunt"}, {8026, "Arctic Escape"}, {8027, "Treasure Bonanza"}, {8028, "Desert Party"},
    {8029, "Spooky Manor"}, {8030, "Wizard's Expedition"},
    // VantrelSlots: the house's own machines
    {8101, "Blazing Crown"}, {8102, "Vegas Fruits"}, {8103, "Golden Diamonds"}, {8104, "Vegas Bars"},
    {8105, "Wild Stars"}, {8106, "Diamond Crown"}, {8107, "Wild Jackpot"}, {8108, "Royal Sevens"},
    {8109, "Red Hot Cherries"}, {8110, "Royal Stars"}, {8111, "Nova Fever"}, {8112, "Star Rush"},
    {8113, "Electric Strike"}, {8114, "Star Nights"}, {8115, "Cosmic Spin"}, {8116, "Crystal Blast"},
    {8117, "Cosmic Dreams"}, {8118, "Turbo Fever"}, {8119, "Neon Nights"}, {8120, "Turbo Storm"},
    {9001, "Cherry Blast"}, {9002, "Silver Crown"}, {9003, "Triple Fruits"}, {9004, "Royal Diamonds"},
    {9005, "Triple Bars"}, {9006, "Lucky Stars"},
};

}  // namespace

// The array converts to a span that takes its length from the array itself, so a new row needs no
// count changed here. The array and its string literals live as long as the program, and callers
// may keep the span or a title without copying. Each title must be a real, zero-terminated string,
// since machineTitle turns the pointer into a string_view by measuring it, which a null pointer
// would break. That search stops at the first row with the id, so a second row for the same id
// would have no effect on it: 8116 gives "Crystal Blast" from the first row that holds it.
std::span<const MachineTitle> machineTitles() { return kMachineTitles; }

}  // namespace reelhostNS
