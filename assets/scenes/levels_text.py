"""Every text a player reads in the two levels and the ending, in the game's ten languages.

Each entry lists, in order: English, Portuguese, Spanish, Russian, Japanese, Polish, Korean,
Chinese, French, Italian (the order of LANGUAGES below, the Translator's field names).
"""

LANGUAGES = ["ENGLISH", "PORTUGUES", "ESPANOL", "RUSSO", "JAPONES", "POLONES", "COREANO", "CHINES", "FRENCH",
             "ITALIANO"]

TEXTS = {
    # ---- the house ------------------------------------------------------------------------------
    "note_mum": [
        "Tom, if you came after all: Lia is gone. Three nights ago every light in the house died at 3:33 and "
        "she walked out of her room as if someone had called her. She kept telling me about a tall man in a hat "
        "who waits under the corridor lamp. Your father locked his study. The key is by the kitchen sink.\n\nMum",
        "Tom, se você veio mesmo assim: a Lia sumiu. Há três noites todas as luzes da casa se apagaram às 3:33 e "
        "ela saiu do quarto como se alguém a tivesse chamado. Ela vivia falando de um homem alto de chapéu que "
        "espera debaixo da lâmpada do corredor. Seu pai trancou o escritório. A chave está perto da pia da "
        "cozinha.\n\nMãe",
        "Tom, si al final viniste: Lia ha desaparecido. Hace tres noches todas las luces de la casa se apagaron a "
        "las 3:33 y ella salió de su cuarto como si alguien la hubiera llamado. No dejaba de hablarme de un hombre "
        "alto con sombrero que espera bajo la lámpara del pasillo. Tu padre cerró su estudio con llave. La llave "
        "está junto al fregadero de la cocina.\n\nMamá",
        "Том, если ты всё-таки приехал: Лия пропала. Три ночи назад в 3:33 во всём доме погас свет, и она вышла "
        "из своей комнаты, будто её кто-то позвал. Она всё твердила о высоком человеке в шляпе, который ждёт под "
        "лампой в коридоре. Отец запер свой кабинет. Ключ у кухонной раковины.\n\nМама",
        "トムへ。結局来てくれたのなら：リアがいなくなりました。三日前の夜、3時33分に家じゅうの明かりが消え、あの子は"
        "誰かに呼ばれたように部屋から出ていきました。廊下の電灯の下で待っている、帽子をかぶった背の高い男の話ばかり"
        "していました。お父さんは書斎に鍵をかけました。鍵は台所の流しのそばです。\n\n母より",
        "Tom, jeśli jednak przyjechałeś: Lia zniknęła. Trzy noce temu o 3:33 zgasło całe światło w domu, a ona "
        "wyszła ze swojego pokoju, jakby ktoś ją zawołał. Ciągle mówiła o wysokim mężczyźnie w kapeluszu, który "
        "czeka pod lampą na korytarzu. Ojciec zamknął swój gabinet. Klucz leży przy zlewie w kuchni.\n\nMama",
        "톰, 결국 와 주었다면: 리아가 사라졌어. 사흘 전 밤 3시 33분에 집 안의 불이 전부 꺼졌고, 그 애는 누가 "
        "부르기라도 한 것처럼 방에서 걸어 나갔어. 복도 전등 아래에서 기다리는 모자 쓴 키 큰 남자 얘기를 계속 "
        "했었지. 네 아버지가 서재를 잠갔어. 열쇠는 부엌 싱크대 옆에 있어.\n\n엄마가",
        "汤姆，如果你终究还是来了：莉娅不见了。三天前的夜里，3:33 家里所有的灯都灭了，她像被谁叫了名字一样走出了"
        "房间。她总跟我说，走廊的灯下站着一个戴帽子的高个子男人在等她。你父亲把书房锁上了。钥匙在厨房水槽边。"
        "\n\n妈妈",
        "Tom, si tu es venu malgré tout : Lia a disparu. Il y a trois nuits, toutes les lumières de la maison se "
        "sont éteintes à 3 h 33 et elle est sortie de sa chambre comme si quelqu'un l'avait appelée. Elle "
        "n'arrêtait pas de parler d'un grand homme au chapeau qui attend sous la lampe du couloir. Ton père a "
        "fermé son bureau à clé. La clé est près de l'évier de la cuisine.\n\nMaman",
        "Tom, se alla fine sei venuto: Lia è sparita. Tre notti fa tutte le luci della casa si sono spente alle "
        "3:33 e lei è uscita dalla sua stanza come se qualcuno l'avesse chiamata. Continuava a parlarmi di un uomo "
        "alto con il cappello che aspetta sotto la lampada del corridoio. Tuo padre ha chiuso a chiave lo studio. "
        "La chiave è vicino al lavello della cucina.\n\nMamma",
    ],
    "camera_paper": [
        "Lia's camera. She filmed every night after the lights went out. The last tape stops at 03:33, night "
        "light on, pointed at the attic hatch. Take it. Raise it to see in the dark, and switch on the night "
        "light to see what the eye can't.",
        "A câmera da Lia. Ela filmava todas as noites depois que as luzes se apagavam. A última fita para às "
        "03:33, com a luz noturna ligada, apontada para o alçapão do sótão. Leve-a. Erga-a para ver no escuro e "
        "ligue a luz noturna para ver o que os olhos não veem.",
        "La cámara de Lia. Grababa todas las noches cuando se apagaban las luces. La última cinta se corta a las "
        "03:33, con la luz nocturna encendida, apuntando a la trampilla del desván. Llévatela. Levántala para ver "
        "en la oscuridad y enciende la luz nocturna para ver lo que el ojo no ve.",
        "Камера Лии. Она снимала каждую ночь, когда гас свет. Последняя запись обрывается в 03:33: ночная "
        "подсветка включена, камера направлена на люк чердака. Возьми её. Подними, чтобы видеть в темноте, и "
        "включи ночную подсветку, чтобы увидеть то, чего не видит глаз.",
        "リアのカメラ。明かりが消えた後、あの子は毎晩撮影していた。最後のテープは03:33、ナイトライトをつけたまま"
        "屋根裏の扉を映して止まっている。持っていけ。構えれば暗闇が見え、ナイトライトをつければ目に見えないものが"
        "見える。",
        "Kamera Lii. Filmowała każdej nocy, gdy gasło światło. Ostatnie nagranie urywa się o 03:33, z włączonym "
        "światłem nocnym, skierowane na klapę strychu. Weź ją. Podnieś, by widzieć w ciemności, i włącz światło "
        "nocne, by zobaczyć to, czego nie widzi oko.",
        "리아의 카메라. 불이 꺼지고 나면 그 애는 매일 밤 촬영했다. 마지막 테이프는 03:33, 야간 조명을 켠 채 다락방 "
        "해치를 비추다가 멈춘다. 가져가라. 들어 올리면 어둠 속이 보이고, 야간 조명을 켜면 눈에 보이지 않는 것이 "
        "보인다.",
        "莉娅的摄像机。灯灭之后，她每晚都在拍。最后一盘录像停在 03:33，夜视灯开着，对准阁楼的活板门。带上它。"
        "举起它能在黑暗中看见东西，打开夜视灯能看见肉眼看不见的东西。",
        "La caméra de Lia. Elle filmait chaque nuit, une fois les lumières éteintes. La dernière cassette "
        "s'arrête à 03:33, lampe de nuit allumée, braquée sur la trappe du grenier. Prends-la. Lève-la pour voir "
        "dans le noir, et allume la lampe de nuit pour voir ce que l'œil ne voit pas.",
        "La videocamera di Lia. Filmava ogni notte, dopo che si spegnevano le luci. L'ultimo nastro si ferma alle "
        "03:33, luce notturna accesa, puntato sulla botola della soffitta. Prendila. Alzala per vedere al buio, e "
        "accendi la luce notturna per vedere ciò che l'occhio non vede.",
    ],
    "note_lia": [
        "The man in the hat says the house is hungry. He says there is water under the cellar that sings, and "
        "that I can go down to it if I am brave. Dad nailed the attic shut because of my drawings. He hides the "
        "crowbar by my bed so I can't reach it. I can.",
        "O homem de chapéu diz que a casa está com fome. Ele diz que debaixo do porão há uma água que canta, e "
        "que eu posso descer até ela se for corajosa. O papai pregou o sótão por causa dos meus desenhos. Ele "
        "esconde o pé de cabra do lado da minha cama para eu não alcançar. Eu alcanço.",
        "El hombre del sombrero dice que la casa tiene hambre. Dice que debajo del sótano hay un agua que canta, "
        "y que puedo bajar hasta ella si soy valiente. Papá clavó el desván por culpa de mis dibujos. Esconde la "
        "palanca junto a mi cama para que no la alcance. Sí la alcanzo.",
        "Человек в шляпе говорит, что дом голоден. Он говорит, что под подвалом есть вода, которая поёт, и что я "
        "могу спуститься к ней, если буду смелой. Папа заколотил чердак из-за моих рисунков. Он прячет лом у моей "
        "кровати, чтобы я не достала. А я достану.",
        "帽子の男の人は、この家はお腹をすかせているって言う。地下室の下に歌う水があって、勇気があればそこまで降りて"
        "いけるんだって。わたしの絵のせいで、パパは屋根裏を釘でふさいだ。バールはわたしのベッドのそばに隠して、"
        "届かないと思ってる。届くもん。",
        "Pan w kapeluszu mówi, że dom jest głodny. Mówi, że pod piwnicą jest woda, która śpiewa, i że mogę do niej "
        "zejść, jeśli będę odważna. Tata zabił strych deskami przez moje rysunki. Chowa łom przy moim łóżku, żebym "
        "nie sięgnęła. Sięgnę.",
        "모자 쓴 아저씨가 이 집이 배고프대. 지하실 아래에 노래하는 물이 있고, 내가 용감하면 거기까지 내려갈 수 "
        "있대. 내 그림 때문에 아빠가 다락방을 못으로 막아 버렸어. 아빠는 내가 못 닿게 쇠지렛대를 내 침대 옆에 "
        "숨겨 둬. 난 닿을 수 있는데.",
        "戴帽子的人说，这房子饿了。他说地下室下面有会唱歌的水，只要我够勇敢，就能下去找它。因为我的画，爸爸把阁楼"
        "钉死了。他把撬棍藏在我床边，以为我够不着。我够得着。",
        "L'homme au chapeau dit que la maison a faim. Il dit que sous la cave il y a de l'eau qui chante, et que "
        "je peux y descendre si je suis courageuse. Papa a cloué le grenier à cause de mes dessins. Il cache le "
        "pied-de-biche près de mon lit pour que je ne l'attrape pas. Je l'attrape.",
        "L'uomo col cappello dice che la casa ha fame. Dice che sotto la cantina c'è un'acqua che canta, e che "
        "posso scendere fin lì se sono coraggiosa. Papà ha inchiodato la soffitta per colpa dei miei disegni. "
        "Nasconde il piede di porco vicino al mio letto perché io non ci arrivi. Ci arrivo.",
    ],
    "note_dad": [
        "I put a code lock on the cellar door. Lia must never go down there again. The code is her birthday; I "
        "wrote it on the back of her last drawing, up in the attic, where she can't get to it. The hatch is "
        "nailed shut. God forgive me, I can still hear the water singing.",
        "Pus uma fechadura com código na porta do porão. A Lia nunca mais pode descer lá. O código é o "
        "aniversário dela; escrevi no verso do último desenho dela, lá no sótão, onde ela não alcança. O alçapão "
        "está pregado. Deus me perdoe, ainda ouço a água cantando.",
        "Puse una cerradura con código en la puerta del sótano. Lia no debe volver a bajar nunca. El código es su "
        "cumpleaños; lo escribí en el reverso de su último dibujo, arriba en el desván, donde no puede llegar. La "
        "trampilla está clavada. Que Dios me perdone, todavía oigo cantar el agua.",
        "Я поставил кодовый замок на дверь подвала. Лия больше никогда не должна туда спускаться. Код — её день "
        "рождения; я написал его на обороте её последнего рисунка, наверху, на чердаке, куда ей не добраться. Люк "
        "заколочен. Прости меня, Господи, я всё ещё слышу, как поёт вода.",
        "地下室の扉に暗証番号の錠をつけた。リアを二度とあそこへ降ろしてはならない。番号はあの子の誕生日だ。あの子の"
        "最後の絵の裏に書いて、手の届かない屋根裏に置いた。扉は釘で打ちつけてある。神よ許したまえ、今も水の歌が"
        "聞こえる。",
        "Założyłem zamek szyfrowy na drzwi do piwnicy. Lia nie może już nigdy tam zejść. Szyfr to jej urodziny; "
        "zapisałem go na odwrocie jej ostatniego rysunku, na strychu, gdzie nie sięgnie. Klapa jest zabita "
        "gwoździami. Boże, wybacz mi, wciąż słyszę, jak woda śpiewa.",
        "지하실 문에 번호 자물쇠를 달았다. 리아가 다시는 그곳에 내려가선 안 된다. 번호는 그 애의 생일이다. 그 애의 "
        "마지막 그림 뒷면에 적어서, 그 애 손이 닿지 않는 다락방에 두었다. 해치는 못으로 박아 두었다. 신이시여 "
        "용서하소서, 아직도 물이 노래하는 소리가 들린다.",
        "我给地下室的门装了密码锁。绝不能再让莉娅下去了。密码是她的生日；我把它写在她最后一幅画的背面，放在她够"
        "不着的阁楼上。活板门已经钉死了。上帝原谅我，我到现在还能听见那水在唱歌。",
        "J'ai mis une serrure à code sur la porte de la cave. Lia ne doit plus jamais y descendre. Le code, c'est "
        "son anniversaire ; je l'ai écrit au dos de son dernier dessin, là-haut dans le grenier, où elle ne peut "
        "pas aller. La trappe est clouée. Que Dieu me pardonne, j'entends encore l'eau chanter.",
        "Ho messo una serratura a combinazione sulla porta della cantina. Lia non deve mai più scendere laggiù. "
        "Il codice è il suo compleanno; l'ho scritto sul retro del suo ultimo disegno, su in soffitta, dove lei "
        "non arriva. La botola è inchiodata. Dio mi perdoni, sento ancora l'acqua cantare.",
    ],
    "note_drawing": [
        "On the front, in crayon: a tall figure scribbled all in black, with a hat, leading a little girl by the "
        "hand into blue water. On the back, in Dad's handwriting: 0412",
        "Na frente, em giz de cera: uma figura alta, rabiscada toda de preto, de chapéu, levando uma menina pela "
        "mão para dentro de uma água azul. No verso, com a letra do pai: 0412",
        "Por delante, con ceras: una figura alta, garabateada toda de negro, con sombrero, que lleva de la mano a "
        "una niña hacia un agua azul. Por detrás, con la letra de papá: 0412",
        "На лицевой стороне, мелками: высокая фигура, вся зачёрканная чёрным, в шляпе, ведёт маленькую девочку "
        "за руку в синюю воду. На обороте, почерком отца: 0412",
        "表にはクレヨンで、真っ黒に塗りつぶされた帽子の背の高い人影が、小さな女の子の手を引いて青い水の中へ入って"
        "いく絵。裏には父の字で：0412",
        "Z przodu, kredkami: wysoka postać zamazana na czarno, w kapeluszu, prowadzi małą dziewczynkę za rękę do "
        "niebieskiej wody. Z tyłu, pismem taty: 0412",
        "앞면에는 크레용으로, 온통 검게 칠한 모자 쓴 키 큰 형체가 작은 여자아이의 손을 잡고 파란 물속으로 걸어 "
        "들어가는 그림. 뒷면에는 아빠의 글씨로: 0412",
        "正面用蜡笔画着：一个戴帽子、全身涂成黑色的高大身影，牵着一个小女孩的手，走进蓝色的水里。背面是爸爸的"
        "笔迹：0412",
        "Au recto, aux crayons de cire : une grande silhouette gribouillée tout en noir, avec un chapeau, qui "
        "emmène une petite fille par la main dans une eau bleue. Au verso, de l'écriture de papa : 0412",
        "Sul davanti, a pastelli: una figura alta scarabocchiata tutta di nero, col cappello, che porta per mano "
        "una bambina dentro un'acqua blu. Sul retro, con la calligrafia di papà: 0412",
    ],
    "front_door_prompt": [
        "Try the front door", "Tentar a porta da frente", "Probar la puerta principal",
        "Попробовать входную дверь", "玄関のドアを開けてみる", "Spróbuj otworzyć drzwi wejściowe", "현관문 열어 보기",
        "试着开前门", "Essayer la porte d'entrée", "Prova la porta d'ingresso",
    ],
    "front_door_text": [
        "It won't move. Something is leaning against it from outside.",
        "Não se mexe. Tem alguma coisa encostada nela do lado de fora.",
        "No se mueve. Algo está apoyado contra ella desde fuera.",
        "Не поддаётся. Что-то навалилось на неё снаружи.",
        "びくともしない。外から何かが寄りかかっている。",
        "Ani drgnie. Coś opiera się o nie z zewnątrz.",
        "꿈쩍도 하지 않는다. 밖에서 무언가가 기대어 있다.",
        "纹丝不动。外面有什么东西靠在门上。",
        "Elle ne bouge pas. Quelque chose pèse contre elle, dehors.",
        "Non si muove. Qualcosa ci si appoggia da fuori.",
    ],
    "album_prompt": [
        "Look at the album", "Olhar o álbum", "Mirar el álbum", "Посмотреть альбом", "アルバムを見る",
        "Obejrzyj album", "앨범 보기", "看看相册", "Regarder l'album", "Guarda l'album",
    ],
    "album_text": [
        "Every photo of Lia has been cut out, neatly, with scissors.",
        "Todas as fotos da Lia foram recortadas, com cuidado, a tesoura.",
        "Todas las fotos de Lia han sido recortadas, con cuidado, con tijeras.",
        "Все фотографии Лии аккуратно вырезаны ножницами.",
        "リアの写真が一枚残らず、はさみで丁寧に切り取られている。",
        "Każde zdjęcie Lii zostało starannie wycięte nożyczkami.",
        "리아의 사진이 한 장도 빠짐없이 가위로 깔끔하게 오려져 있다.",
        "莉娅的每一张照片都被剪刀整整齐齐地剪掉了。",
        "Chaque photo de Lia a été découpée, proprement, aux ciseaux.",
        "Ogni foto di Lia è stata ritagliata, con cura, con le forbici.",
    ],
    "radio_prompt": [
        "Turn on the radio", "Ligar o rádio", "Encender la radio", "Включить радио", "ラジオをつける",
        "Włącz radio", "라디오 켜기", "打开收音机", "Allumer la radio", "Accendi la radio",
    ],
    "radio_text": [
        "Static... then a child humming, very far away.",
        "Chiado... e depois uma criança cantarolando, muito longe.",
        "Estática... y luego una niña tarareando, muy lejos.",
        "Помехи... а потом где-то очень далеко напевает ребёнок.",
        "雑音……それから、ずっと遠くで子どもが鼻歌を歌っている。",
        "Trzaski... a potem dziecko nucące gdzieś bardzo daleko.",
        "잡음... 그리고 아주 먼 곳에서 아이가 흥얼거리는 소리.",
        "杂音……然后，很远的地方有个孩子在哼歌。",
        "Des parasites... puis un enfant qui fredonne, très loin.",
        "Fruscio... poi un bambino che canticchia, lontanissimo.",
    ],
    "knocks_caption": [
        "[Three knocks, from under the floor]", "[Três batidas, debaixo do chão]",
        "[Tres golpes, desde debajo del suelo]", "[Три стука из-под пола]", "[床下から三回のノック]",
        "[Trzy stuknięcia spod podłogi]", "[바닥 아래에서 세 번 두드리는 소리]", "[地板下传来三下敲击声]",
        "[Trois coups, sous le plancher]", "[Tre colpi, da sotto il pavimento]",
    ],
    "musicbox_prompt": [
        "Wind the music box", "Dar corda na caixinha de música", "Dar cuerda a la caja de música",
        "Завести музыкальную шкатулку", "オルゴールのねじを巻く", "Nakręć pozytywkę", "오르골 태엽 감기",
        "给八音盒上发条", "Remonter la boîte à musique", "Carica il carillon",
    ],
    "musicbox_text": [
        "It plays four notes and stops, as if a hand were holding it.",
        "Ela toca quatro notas e para, como se uma mão a segurasse.",
        "Toca cuatro notas y se detiene, como si una mano la sujetara.",
        "Она играет четыре ноты и замолкает, будто её держит чья-то рука.",
        "四つの音を鳴らして止まった。まるで誰かの手が押さえているように。",
        "Gra cztery nuty i milknie, jakby ktoś przytrzymał ją ręką.",
        "네 음을 울리고 멈춘다. 마치 누군가의 손이 붙잡고 있는 것처럼.",
        "它响了四个音就停了，好像有只手按住了它。",
        "Elle joue quatre notes et s'arrête, comme si une main la retenait.",
        "Suona quattro note e si ferma, come se una mano la trattenesse.",
    ],
    "lullaby_caption": [
        "[Someone finishes the tune, humming, right behind you]",
        "[Alguém termina a melodia, cantarolando, bem atrás de você]",
        "[Alguien termina la melodía, tarareando, justo detrás de ti]",
        "[Кто-то допевает мелодию прямо у тебя за спиной]",
        "[すぐ後ろで、誰かが鼻歌で続きを歌う]",
        "[Ktoś kończy melodię, nucąc, tuż za tobą]",
        "[바로 뒤에서 누군가 흥얼거리며 곡을 마저 부른다]",
        "[有人就在你身后，哼完了这段旋律]",
        "[Quelqu'un termine l'air en fredonnant, juste derrière toi]",
        "[Qualcuno finisce la melodia canticchiando, proprio dietro di te]",
    ],
    "hatman_caption": [
        "He was standing right there.", "Ele estava bem ali.", "Estaba justo ahí.", "Он стоял прямо там.",
        "あいつは、確かにそこに立っていた。", "Stał dokładnie tam.", "그는 바로 저기 서 있었다.", "他刚才就站在那儿。",
        "Il était juste là.", "Era proprio lì.",
    ],
    "manhole_prompt": [
        "Climb down", "Descer", "Bajar", "Спуститься", "降りる", "Zejdź na dół", "내려가기", "爬下去", "Descendre",
        "Scendi",
    ],
    "manhole_text": [
        "The rungs are wet. Far below, water is singing.",
        "Os degraus estão molhados. Lá embaixo, a água canta.",
        "Los peldaños están mojados. Muy abajo, el agua canta.",
        "Скобы мокрые. Далеко внизу поёт вода.",
        "はしごの段が濡れている。はるか下で、水が歌っている。",
        "Szczeble są mokre. Głęboko w dole śpiewa woda.",
        "사다리 발판이 젖어 있다. 저 아래에서 물이 노래한다.",
        "梯级是湿的。在很深的下面，水在唱歌。",
        "Les barreaux sont mouillés. Tout en bas, l'eau chante.",
        "I pioli sono bagnati. Laggiù, l'acqua canta.",
    ],
    # ---- the sewer ------------------------------------------------------------------------------
    "note_sewer_dad": [
        "Lia, if you find this before I find you: stay where you are. The grate ahead lifts with the red valve "
        "on the wall. I'm going on toward the outfall; he said that's where the water ends. Stay off the broken "
        "walkway, the drop goes down forever.\n\nDad",
        "Lia, se você achar isto antes de eu te achar: fique onde está. A grade mais à frente sobe com a válvula "
        "vermelha na parede. Vou seguir até a saída do esgoto; ele disse que é lá que a água termina. Não pise na "
        "passarela quebrada, a queda não tem fim.\n\nPapai",
        "Lia, si encuentras esto antes de que yo te encuentre a ti: quédate donde estás. La reja de delante se "
        "levanta con la válvula roja de la pared. Sigo hacia el desagüe; él dijo que allí es donde termina el "
        "agua. No pises la pasarela rota, la caída no tiene fondo.\n\nPapá",
        "Лия, если ты найдёшь это раньше, чем я найду тебя: стой на месте. Решётка впереди поднимается красным "
        "вентилем на стене. Я иду дальше, к выпуску; он сказал, что там кончается вода. Не ходи по обломанным "
        "мосткам, там падать без конца.\n\nПапа",
        "リアへ。父さんが見つけるより先にこれを見つけたら、そこから動くな。この先の格子は壁の赤いバルブで上がる。"
        "父さんは排水口のほうへ進む。あいつは、水はそこで終わると言っていた。壊れた通路には近づくな、底なしの"
        "落下だ。\n\n父より",
        "Lia, jeśli znajdziesz to, zanim ja znajdę ciebie: zostań tam, gdzie jesteś. Krata przed tobą podnosi "
        "się czerwonym zaworem na ścianie. Idę dalej, do wylotu; on mówił, że tam kończy się woda. Nie wchodź na "
        "złamany pomost, tam spada się bez końca.\n\nTata",
        "리아, 내가 너를 찾기 전에 네가 이걸 먼저 찾는다면: 그 자리에 있어라. 앞쪽 철창은 벽의 빨간 밸브로 "
        "올라간다. 나는 배수구 쪽으로 계속 간다. 그자는 물이 거기서 끝난다고 했다. 부서진 통로에는 올라가지 마라, "
        "끝없이 떨어진다.\n\n아빠가",
        "莉娅，如果你在我找到你之前先看到这张纸：待在原地别动。前面的铁栅用墙上的红色阀门就能升起来。我要继续"
        "往排水口走；他说水就在那里到头。别走那段断掉的走道，下面深不见底。\n\n爸爸",
        "Lia, si tu trouves ceci avant que je te trouve : reste où tu es. La grille devant se lève avec la vanne "
        "rouge sur le mur. Je continue vers l'exutoire ; il a dit que c'est là que l'eau finit. Ne marche pas sur "
        "la passerelle cassée, la chute n'a pas de fond.\n\nPapa",
        "Lia, se trovi questo prima che io trovi te: resta dove sei. La grata più avanti si alza con la valvola "
        "rossa sul muro. Vado avanti verso lo scarico; lui ha detto che è lì che finisce l'acqua. Non salire "
        "sulla passerella rotta, si cade senza fine.\n\nPapà",
    ],
    "valve_prompt": [
        "Turn the valve", "Girar a válvula", "Girar la válvula", "Повернуть вентиль", "バルブを回す",
        "Przekręć zawór", "밸브 돌리기", "转动阀门", "Tourner la vanne", "Gira la valvola",
    ],
    "valve_text": [
        "Somewhere ahead, the grate grinds up into the ceiling.",
        "Em algum lugar à frente, a grade sobe rangendo até o teto.",
        "En algún lugar delante, la reja sube chirriando hasta el techo.",
        "Где-то впереди со скрежетом поднимается к потолку решётка.",
        "どこか前方で、格子が軋みながら天井へ上がっていった。",
        "Gdzieś przed tobą krata ze zgrzytem unosi się pod sufit.",
        "앞쪽 어딘가에서 철창이 삐걱이며 천장으로 올라간다.",
        "前面某处，铁栅吱嘎作响地升进了天花板。",
        "Quelque part devant, la grille remonte en grinçant jusqu'au plafond.",
        "Da qualche parte davanti, la grata sale stridendo fino al soffitto.",
    ],
    "bulkhead_prompt": [
        "Examine the bulkhead", "Examinar a comporta", "Examinar la compuerta", "Осмотреть переборку",
        "隔壁の扉を調べる", "Obejrzyj grodź", "차단문 살펴보기", "查看隔水门", "Examiner la porte étanche",
        "Esamina la paratia",
    ],
    "bulkhead_text": [
        "Bolted from the other side. A chain runs from the bolt into the pipe by the floor.",
        "Trancada do outro lado. Uma corrente vai do ferrolho até o cano rente ao chão.",
        "Cerrada con cerrojo por el otro lado. Una cadena va del cerrojo a la tubería junto al suelo.",
        "Заперта с той стороны. От засова в трубу у пола тянется цепь.",
        "向こう側からかんぬきが掛けてある。かんぬきから床際の配管へ鎖が延びている。",
        "Zaryglowana od drugiej strony. Od rygla do rury przy podłodze biegnie łańcuch.",
        "반대편에서 빗장이 걸려 있다. 빗장에서 바닥 옆 배관 속으로 쇠사슬이 이어져 있다.",
        "从另一边闩上了。一条铁链从门闩一直延伸进贴着地面的管道里。",
        "Verrouillée de l'autre côté. Une chaîne part du verrou vers le tuyau au ras du sol.",
        "Sbarrata dall'altra parte. Una catena va dal chiavistello al tubo rasoterra.",
    ],
    "ledge_prompt": [
        "Look down", "Olhar para baixo", "Mirar abajo", "Посмотреть вниз", "下をのぞく", "Spójrz w dół",
        "아래를 내려다보기", "往下看", "Regarder en bas", "Guarda giù",
    ],
    "ledge_text": [
        "The walkway has fallen away. The water down there is black and very deep.",
        "A passarela desabou. A água lá embaixo é negra e muito funda.",
        "La pasarela se ha derrumbado. El agua de abajo es negra y muy profunda.",
        "Мостки обрушились. Вода внизу чёрная и очень глубокая.",
        "通路が崩れ落ちている。下の水は黒く、とても深い。",
        "Pomost się zawalił. Woda na dole jest czarna i bardzo głęboka.",
        "통로가 무너져 내렸다. 아래의 물은 검고 아주 깊다.",
        "走道塌掉了。下面的水又黑又深。",
        "La passerelle s'est effondrée. L'eau, en bas, est noire et très profonde.",
        "La passerella è crollata. L'acqua laggiù è nera e profondissima.",
    ],
    "note_sewer_last": [
        "I saw her. At the end of the tunnel, under the grating where the streetlight comes in, holding his hand. "
        "She waved at me. When I got there, there was only water. The ladder goes up to the street. I am not "
        "leaving without her.",
        "Eu a vi. No fim do túnel, debaixo da grade por onde entra a luz do poste, segurando a mão dele. Ela "
        "acenou para mim. Quando cheguei lá, só havia água. A escada sobe até a rua. Não vou embora sem ela.",
        "La vi. Al final del túnel, bajo la rejilla por donde entra la luz de la farola, de la mano de él. Me "
        "saludó con la mano. Cuando llegué, solo había agua. La escalera sube a la calle. No me voy sin ella.",
        "Я видел её. В конце тоннеля, под решёткой, сквозь которую падает свет фонаря, она держала его за руку. "
        "Она помахала мне. Когда я добрался туда, там была только вода. Лестница ведёт наверх, на улицу. Я не "
        "уйду без неё.",
        "あの子を見た。トンネルの突き当たり、街灯の光が差し込む格子の下で、あいつと手をつないでいた。わたしに手を"
        "振った。たどり着いたときには、水しかなかった。はしごは通りへ上がっている。あの子を置いては行かない。",
        "Widziałem ją. Na końcu tunelu, pod kratą, przez którą wpada światło latarni, trzymała go za rękę. "
        "Pomachała mi. Kiedy tam doszedłem, była tylko woda. Drabina prowadzi na ulicę. Nie odejdę bez niej.",
        "그 애를 봤다. 터널 끝, 가로등 빛이 새어 드는 철창 아래에서 그자의 손을 잡고 있었다. 나에게 손을 "
        "흔들었다. 그곳에 닿았을 땐 물뿐이었다. 사다리는 거리로 올라간다. 그 애 없이는 떠나지 않겠다.",
        "我看见她了。在隧道尽头，路灯的光从铁栅透进来的地方，她牵着他的手。她朝我挥了挥手。等我跑过去，那里只剩"
        "下水。梯子通到街上。没有她我不走。",
        "Je l'ai vue. Au bout du tunnel, sous la grille par où entre la lumière du réverbère, elle lui tenait la "
        "main. Elle m'a fait signe. Quand je suis arrivé, il n'y avait plus que de l'eau. L'échelle monte "
        "jusqu'à la rue. Je ne partirai pas sans elle.",
        "L'ho vista. In fondo al tunnel, sotto la grata da cui entra la luce del lampione, gli teneva la mano. Mi "
        "ha salutato. Quando sono arrivato, c'era solo acqua. La scala sale fino alla strada. Non me ne vado "
        "senza di lei.",
    ],
    "exit_prompt": [
        "Climb out", "Subir para a rua", "Salir a la calle", "Выбраться наружу", "外へ出る", "Wyjdź na zewnątrz",
        "밖으로 올라가기", "爬出去", "Remonter", "Esci",
    ],
    "exit_text": [
        "Rain. A streetlight. Under it, no one.", "Chuva. Um poste aceso. Debaixo dele, ninguém.",
        "Lluvia. Una farola. Debajo, nadie.", "Дождь. Фонарь. Под ним никого.",
        "雨。街灯がひとつ。その下には、誰もいない。", "Deszcz. Latarnia. Pod nią nikogo.",
        "비. 가로등 하나. 그 아래엔 아무도 없다.", "雨。一盏路灯。灯下空无一人。", "La pluie. Un réverbère. Dessous, personne.",
        "Pioggia. Un lampione. Sotto, nessuno.",
    ],
    # ---- the ending -----------------------------------------------------------------------------
    "end_title": ["GLOAM"] * 10,
    "end_story": [
        "You climbed out into the rain. The street was empty, and the house behind you was dark. Later, you "
        "played the last tape in Lia's camera. It shows the outfall, the water, and you, walking away. Behind "
        "you, two figures stand under the streetlight: a very tall one with a hat, and a small one, waving.",
        "Você saiu para a chuva. A rua estava vazia, e a casa atrás de você, escura. Mais tarde, você assistiu à "
        "última fita da câmera da Lia. Ela mostra a saída do esgoto, a água e você, indo embora. Atrás de você, "
        "duas figuras estão debaixo do poste: uma muito alta, de chapéu, e uma pequena, acenando.",
        "Saliste a la lluvia. La calle estaba vacía y la casa, a tu espalda, a oscuras. Más tarde pusiste la "
        "última cinta de la cámara de Lia. Muestra el desagüe, el agua y a ti, alejándote. Detrás de ti, dos "
        "figuras bajo la farola: una muy alta, con sombrero, y una pequeña que saluda.",
        "Ты выбрался под дождь. Улица была пуста, дом за спиной тёмен. Позже ты включил последнюю запись с "
        "камеры Лии. На ней выпуск, вода и ты — уходящий прочь. А за тобой под фонарём стоят двое: очень "
        "высокий, в шляпе, и маленькая, которая машет рукой.",
        "あなたは雨の中へ這い出た。通りには誰もおらず、背後の家は暗かった。後になって、リアのカメラの最後のテープを"
        "再生した。映っているのは排水口と水、そして立ち去るあなた。その背後、街灯の下に二つの人影が立っている。"
        "帽子をかぶったとても背の高い影と、手を振る小さな影が。",
        "Wyszedłeś na deszcz. Ulica była pusta, a dom za tobą ciemny. Później odtworzyłeś ostatnie nagranie z "
        "kamery Lii. Widać na nim wylot, wodę i ciebie, jak odchodzisz. Za tobą, pod latarnią, stoją dwie "
        "postacie: bardzo wysoka, w kapeluszu, i mała, która macha.",
        "당신은 빗속으로 기어 나왔다. 거리는 텅 비어 있었고, 뒤에 남은 집은 어두웠다. 나중에 리아의 카메라에 든 "
        "마지막 테이프를 틀어 보았다. 배수구와 물, 그리고 떠나가는 당신이 찍혀 있다. 당신 뒤, 가로등 아래에 두 "
        "형체가 서 있다. 모자를 쓴 아주 키 큰 형체와, 손을 흔드는 작은 형체가.",
        "你爬出来，走进雨里。街上空无一人，身后的房子一片漆黑。后来，你播放了莉娅摄像机里的最后一盘录像。画面里是"
        "排水口、水，还有正在离开的你。在你身后的路灯下，站着两个身影：一个戴帽子、非常高，一个很小，正在挥手。",
        "Tu es sorti sous la pluie. La rue était vide, et la maison derrière toi, éteinte. Plus tard, tu as "
        "regardé la dernière cassette de la caméra de Lia. On y voit l'exutoire, l'eau, et toi qui t'éloignes. "
        "Derrière toi, sous le réverbère, deux silhouettes : une très grande, avec un chapeau, et une petite, "
        "qui fait signe de la main.",
        "Sei uscito sotto la pioggia. La strada era vuota, e la casa alle tue spalle buia. Più tardi hai "
        "guardato l'ultimo nastro della videocamera di Lia. Mostra lo scarico, l'acqua, e te che te ne vai. "
        "Dietro di te, sotto il lampione, due figure: una altissima, col cappello, e una piccola che saluta.",
    ],
    "end_thanks": [
        "Thank you for playing.", "Obrigado por jogar.", "Gracias por jugar.", "Спасибо за игру.",
        "プレイしてくれてありがとう。", "Dziękujemy za grę.", "플레이해 주셔서 감사합니다.", "感谢游玩。",
        "Merci d'avoir joué.", "Grazie per aver giocato.",
    ],
    "end_credits": [
        "Written, built and lit by the Gloam team. Every sound is synthesised and every texture painted by the "
        "game itself.",
        "Escrito, construído e iluminado pela equipe Gloam. Todos os sons são sintetizados e todas as texturas "
        "pintadas pelo próprio jogo.",
        "Escrito, construido e iluminado por el equipo de Gloam. Todos los sonidos los sintetiza y todas las "
        "texturas las pinta el propio juego.",
        "Написано, построено и освещено командой Gloam. Все звуки синтезирует и все текстуры рисует сама игра.",
        "脚本・制作・ライティング：Gloam チーム。すべての音はゲーム自身が合成し、すべてのテクスチャもゲーム自身が"
        "描いています。",
        "Napisane, zbudowane i oświetlone przez zespół Gloam. Każdy dźwięk syntezuje i każdą teksturę maluje sama "
        "gra.",
        "글, 제작, 조명: Gloam 팀. 모든 소리는 게임이 직접 합성하고, 모든 텍스처도 게임이 직접 그립니다.",
        "编写、制作与布光：Gloam 团队。所有音效都由游戏自行合成，所有纹理都由游戏自行绘制。",
        "Écrit, construit et éclairé par l'équipe Gloam. Chaque son est synthétisé et chaque texture peinte par "
        "le jeu lui-même.",
        "Scritto, costruito e illuminato dal team di Gloam. Ogni suono è sintetizzato e ogni texture dipinta dal "
        "gioco stesso.",
    ],
    "end_back": [
        "Back to the main menu", "Voltar ao menu principal", "Volver al menú principal", "В главное меню",
        "メインメニューに戻る", "Powrót do menu głównego", "메인 메뉴로 돌아가기", "返回主菜单", "Retour au menu principal",
        "Torna al menu principale",
    ],
    "end_playtime": [
        "Time played:", "Tempo de jogo:", "Tiempo de juego:", "Время в игре:", "プレイ時間：", "Czas gry:",
        "플레이 시간:", "游戏时间：", "Temps de jeu :", "Tempo di gioco:",
    ],
}

for _key, _texts in TEXTS.items():
    assert len(_texts) == len(LANGUAGES), _key
